// The matcher: a backtracking interpreter of the compiled grammar with PEG
// semantics (the first alternative that matches wins, repetitions are
// greedy and never backtracked into, an optional commits once it matched).
//
// Each match of a sequence is a frame on the matcher's own stack, so the
// depth of nesting costs memory, not stack of the thread. An element that
// needs a nested match (a group, a literal string, a rule) asks for it and
// is resumed with its outcome, which the nested match leaves in the results
// shared by the whole parse. Every element kind has its function.

#include "engine/syntax_parser.h"
#include "platform/rtl/strings.h"

#include <algorithm>
#include <climits>

namespace kv {

namespace {

// Thrown when a bound of the matcher is reached; caught by CheckLanguage,
// which ends the parse as a failed one.
struct TMatchAbort {};

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

} // namespace

TParsingResults TsxSyntaxParser::CheckLanguage() {
    // A parse started from a handler of a running one is refused before it
    // touches any state of the running one.
    CheckNotParsing("Cannot clear parser when parsing");
    TParsingResults results;
    FBranchCount = 0;
    results.MaxInputPos = 0;
    RestoreMainInput();
    const int length = int(FInput.size());
    FEndPos = FTargetPos > 0 ? std::min(FTargetPos, length) : length;
    Clear();
    PrepareProgram();

    FNode->FsxSyntaxParser = this;
    FNode->FNoTerminalIndex = 0;
    FNode->SetInputInitialPos(1);

    FLimitReached = TParseLimit::None;
    FResults = &results;
    FFrames.clear();
    FDepth = 0;
    FRounds.clear();
    ClearMemo();
    FFurthest = TFurthest{};
    FLastRemarkFound = 0;
    FEffortLimit = FMaxEffort > 0
                       ? FMaxEffort
                       : int(std::clamp<long long>(2000LL * (FEndPos + 1), 1000000LL, INT_MAX - 1));
    UpdateInputView();

    FParsing = true;
    const int start = FNoTerminals.Count() > 0 ? FNoTerminals.Items(0)->FSequence : FEmptySequence;
    try {
        Match(FNode, start, 1, 0);
    } catch (const TMatchAbort&) {
        // A bound was reached: the parse fails where it had got to.
        FNode->FNodes.Clear();
        results.Result = srIncorrect;
        results.InputPos = results.MaxInputPos;
    } catch (...) {
        FinishParse(results);
        throw;
    }
    FinishParse(results);
    return results;
}

void TsxSyntaxParser::FinishParse(TParsingResults& results) {
    FParsing = false;
    FFrames.clear();
    FRounds.clear();
    // The memo lets its nodes go first: what is left is referred to by the
    // tree alone.
    ClearMemo();
    SettleTree(FNode);
    FNode->FInputFinalPos = results.InputPos - 1;
    FResults = nullptr;
}

void TsxSyntaxParser::AbortParse(TParseLimit limit) {
    FLimitReached = limit;
    throw TMatchAbort();
}

// ---------------------------------------------------------------------------
// Single characters

inline bool TsxSyntaxParser::Read(TMatchFrame& f, bool skipRemarks, char16_t& c, int& charPos) {
    if (AtEnd(f.Pos)) return false;
    charPos = f.Pos;
    c = FBuffer[f.Pos - 1];
    ++f.Pos;
    if (skipRemarks) SkipRemarks(f.Pos);
    return true;
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::Mismatch(TMatchFrame& f, const TGrammarElement& e) {
    f.Outcome = srIncorrect;
    --f.Pos;
    f.SyntaxPos = e.End - 1;
    return TStep::Done;
}

// A nested match failed: the element fails where and as it did, its syntax
// position counted from the element's start.
inline void TsxSyntaxParser::TakeFailure(TMatchFrame& f, const TGrammarElement& e,
                                         const TMatchOutcome& failed) {
    f.Outcome = failed.Result;
    f.Pos = failed.InputPos;
    f.SyntaxPos = e.Start + failed.SyntaxPos;
    if (f.Suggest) f.Suggestion = failed.Suggestion;
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::EndOfInput(TMatchFrame& f) {
    f.Outcome = srIncomplete;
    return TStep::Done;
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchLiteral(TMatchFrame& f, const TGrammarElement& e) {
    char16_t c;
    int at;
    if (!Read(f, true, c, at)) {
        if (f.Suggest) f.Suggestion = QChar(e.Written);
        return EndOfInput(f);
    }
    if (AsciiUpper(c) != e.Char) return Mismatch(f, e);
    f.Suggest = true;
    return TStep::Next;
}

// One character of a class: read (skipping remarks or not), tested, taken.
template <class Accept>
inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchCharIf(TMatchFrame& f, const TGrammarElement& e,
                                                           bool skipRemarks, Accept accept) {
    char16_t c;
    int at;
    if (!Read(f, skipRemarks, c, at)) return EndOfInput(f);
    if (!accept(c, at)) return Mismatch(f, e);
    f.Suggest = true;
    return TStep::Next;
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchDigit(TMatchFrame& f, const TGrammarElement& e) {
    return MatchCharIf(f, e, true, [](char16_t c, int) { return c >= u'0' && c <= u'9'; });
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchLetter(TMatchFrame& f, const TGrammarElement& e) {
    return MatchCharIf(f, e, true, [this](char16_t c, int) {
        const char16_t u = AsciiUpper(c);
        return u == u'_' || (u >= u'A' && u <= u'Z') || (FAllowUnicodeIds && QChar(c).isLetter());
    });
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchWordEnd(TMatchFrame& f, const TGrammarElement& e) {
    char16_t c;
    int at;
    if (!Read(f, true, c, at)) return EndOfInput(f);
    if (c <= 32) {
        f.Suggest = true;
        return TStep::Next;
    }
    if (c == u'(' || c == u';') {
        // Left in the input for what follows.
        f.Pos = at;
        return TStep::Next;
    }
    return Mismatch(f, e);
}

TsxSyntaxParser::TStep TsxSyntaxParser::MatchAnyChar(TMatchFrame& f, const TGrammarElement&) {
    char16_t c;
    int at;
    if (!Read(f, true, c, at)) return EndOfInput(f);
    f.Suggest = false;
    return TStep::Next;
}

TsxSyntaxParser::TStep TsxSyntaxParser::MatchCustomLexeme(TMatchFrame& f, const TGrammarElement& e) {
    return MatchCharIf(f, e, false,
                       [this, &e](char16_t c, int) { return FCustomLexemes[e.Char].contains(QChar(c)); });
}

TsxSyntaxParser::TStep TsxSyntaxParser::MatchAcceptedChar(TMatchFrame& f, const TGrammarElement& e) {
    return MatchCharIf(f, e, false, [this, &f](char16_t, int at) {
        const TNoTerminal* nt = FNoTerminals.Find(f.Rule);
        return nt && nt->FOnAcceptCharacter && nt->FOnAcceptCharacter(f.Owner, at);
    });
}

TsxSyntaxParser::TStep TsxSyntaxParser::MatchStringLiteral(TMatchFrame& f, const TGrammarElement& e) {
    const char16_t delimiter = FStringDelimitter.unicode();
    char16_t c;
    int at;
    if (!Read(f, false, c, at)) {
        f.Suggestion = QChar();
        return EndOfInput(f);
    }
    if (c != delimiter) return Mismatch(f, e);
    for (;;) {
        if (!Read(f, false, c, at)) {
            f.Suggestion = QChar();
            return EndOfInput(f);
        }
        if (c != delimiter) continue;
        // A doubled delimiter stands for one.
        if (f.Pos <= FInputEnd && FBuffer[f.Pos - 1] == delimiter) {
            ++f.Pos;
            continue;
        }
        return TStep::Next;
    }
}

inline TsxSyntaxParser::TStep TsxSyntaxParser::MatchBlank(TMatchFrame& f, const TGrammarElement&) {
    while (!AtEnd(f.Pos) && FBuffer[f.Pos - 1] <= 32) {
        ++f.Pos;
        SkipRemarks(f.Pos);
    }
    f.Suggest = false;
    return TStep::Next;
}

TsxSyntaxParser::TStep TsxSyntaxParser::MatchLineBlank(TMatchFrame& f, const TGrammarElement& e) {
    // One or more blanks: with a line break among them, or with none.
    const bool sameLine = e.Kind == TGrammarElementKind::SameLineBlank;
    const int start = f.Pos;
    if (AtEnd(f.Pos)) return EndOfInput(f);
    char16_t c = FBuffer[f.Pos - 1];
    bool lineBreak = c == kCR || c == kLF;
    bool ok = c <= 32 && !(sameLine && lineBreak);
    if (ok) {
        ++f.Pos;
        while (!AtEnd(f.Pos) && (c = FBuffer[f.Pos - 1]) <= 32) {
            if (c == kCR || c == kLF) {
                if (sameLine) {
                    ok = false;
                    break;
                }
                lineBreak = true;
            }
            ++f.Pos;
            SkipRemarks(f.Pos);
        }
    }
    if (ok && (sameLine || lineBreak)) {
        f.Suggest = false;
        return TStep::Next;
    }
    f.Outcome = srIncorrect;
    f.Pos = start - 1;
    f.SyntaxPos = e.End - 1;
    return TStep::Done;
}

// ---------------------------------------------------------------------------
// Literal strings and groups

TsxSyntaxParser::TStep TsxSyntaxParser::StartLiteralString(TMatchFrame& f, const TGrammarElement& e) {
    return Call(f.Owner, e.Arg, f.Pos, f.Rule);
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeLiteralString(TMatchFrame& f, const TGrammarElement& e) {
    const TParsingResults& r = *FResults;
    FLastRemarkFound = 0;
    if (IsSuccess(r.Result)) {
        f.Pos = r.InputPos;
        f.Suggest = true;
        return TStep::Next;
    }
    TakeFailure(f, e, TMatchOutcome{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos});
    return TStep::Done;
}

TsxSyntaxParser::TStep TsxSyntaxParser::StartOptional(TMatchFrame& f, const TGrammarElement& e) {
    f.Mark = f.Owner->FNodes.Count();
    return Call(f.Owner, e.Arg, f.Pos, f.Rule);
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeOptional(TMatchFrame& f, const TGrammarElement&) {
    const TParsingResults& r = *FResults;
    if (IsSuccess(r.Result)) {
        f.Pos = r.InputPos;
        FLastRemarkFound = 0;
        f.Suggest = true;
    } else {
        Undo(f.Owner, f.Mark, f.Pos);
        f.Suggest = false;
    }
    return TStep::Next;
}

TsxSyntaxParser::TStep TsxSyntaxParser::StartAlternatives(TMatchFrame& f, const TGrammarElement& e) {
    f.Start = f.Pos;
    f.Reported = TMatchOutcome{};
    f.Alternative = 0;
    f.Mark = f.Owner->FNodes.Count();
    return Call(f.Owner, FProgram.Alternative(e.Arg), f.Pos, f.Rule);
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeAlternatives(TMatchFrame& f, const TGrammarElement& e) {
    const TParsingResults& r = *FResults;
    if (IsSuccess(r.Result)) {
        f.Pos = r.InputPos;
        FLastRemarkFound = 0;
        f.Suggest = true;
        return TStep::Next;
    }
    const TMatchOutcome failed{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos};
    Undo(f.Owner, f.Mark, f.Pos);
    // The group reports the failure of its alternatives when they agree,
    // else a mismatch (at the group's start when they stopped apart).
    TMatchOutcome& reported = f.Reported;
    if (f.Alternative == 0) {
        reported = failed;
    } else if (failed.Result != reported.Result || failed.Result == srIncorrect) {
        reported.Result = srIncorrect;
        reported.Suggestion = QChar();
        reported.SyntaxPos = 0;
        if (failed.InputPos != reported.InputPos) reported.InputPos = f.Start;
    } else if (failed.Suggestion != reported.Suggestion) {
        reported.Suggestion = QChar();
    }
    if (++f.Alternative < e.Count) {
        f.Mark = f.Owner->FNodes.Count();
        return Call(f.Owner, FProgram.Alternative(e.Arg + f.Alternative), f.Pos, f.Rule);
    }
    TakeFailure(f, e, reported);
    return TStep::Done;
}

// ---------------------------------------------------------------------------
// Repetitions. When their content depends on the input alone, the rounds
// are remembered from each round on: a repetition of the same content that
// reaches a remembered position takes the rest of its rounds at once.

TsxSyntaxParser::TStep TsxSyntaxParser::StartRepetition(TMatchFrame& f, const TGrammarElement& e) {
    f.First = true;
    f.Memo = FMemoRounds[std::size_t(e.Arg)] && FTakesMemoNodes[std::size_t(f.Rule)] && MemoActive();
    if (f.Memo) {
        f.Outer = FFurthest;
        f.MemoVersion = FStateVersion;
        f.RoundBase = int(FRounds.size());
    }
    return StartRound(f, e);
}

TsxSyntaxParser::TStep TsxSyntaxParser::StartRound(TMatchFrame& f, const TGrammarElement& e) {
    bool seen = false;
    if (f.Memo) {
        const std::uint64_t key = RoundsKey(e.Arg, f.Pos);
        if (FStateVersion != f.MemoVersion || !MemoActive()) {
            AbandonRounds(f);
        } else if (const TMemoEntry* hit = FMemo.Find(key)) {
            const TMemoEntry m = *hit;
            ++FBranchCount;
            if (ReplayRemarks(m.RemarkBegin, m.RemarkEnd)) return ApplyRounds(f, e, m);
            AbandonRounds(f);
        } else {
            seen = Seen(key);
        }
    }
    f.Mark = f.Owner->FNodes.Count();
    f.Start = f.Pos;
    f.Version = FStateVersion;
    if (f.Memo) {
        TRound round;
        round.Start = f.Pos;
        round.Mark = f.Mark;
        round.Effort = FBranchCount;
        round.RemarkMark = int(FRemarkLog.size());
        round.Seen = seen;
        FRounds.push_back(round);
        FFurthest = TFurthest{};
    }
    return Call(f.Owner, e.Arg, f.Pos, f.Rule);
}

TsxSyntaxParser::TStep TsxSyntaxParser::ApplyRounds(TMatchFrame& f, const TGrammarElement& e,
                                                    const TMemoEntry& m) {
    ReplayOutcome(m);
    if (m.Rounds > 0) {
        if (m.Node) {
            TNodePool::AddRef(m.Node);
            f.Owner->FNodes.FItems.push_back(m.Node);
            f.Owner->FShared = true;
        }
        f.Pos = m.End;
        FLastRemarkFound = 0;
        if (f.First) {
            f.Suggest = false;
            f.First = false;
        }
        return EndRepetition(f, e, &m);
    }
    // The content does not match here.
    if (!f.First) return EndRepetition(f, e, &m);
    TakeFailure(f, e, m.Outcome);
    RememberRounds(f, e, &m);
    return TStep::Done;
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeRepetition(TMatchFrame& f, const TGrammarElement& e) {
    const TParsingResults& r = *FResults;
    if (f.Memo) FRounds.back().Furthest = FFurthest;
    if (IsSuccess(r.Result)) {
        f.Pos = r.InputPos;
        FLastRemarkFound = 0;
        if (f.First) {
            f.Suggest = false;
            f.First = false;
        }
        // A round that consumed nothing would repeat for ever (the same
        // position in another input is progress).
        if (f.Pos == f.Start && f.Version == FStateVersion) return EndRepetition(f, e, nullptr);
        if (FTargetPos > 0 && AtEnd(f.Pos)) return EndRepetition(f, e, nullptr);
        return StartRound(f, e);
    }
    const TMatchOutcome failed{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos};
    Undo(f.Owner, f.Mark, f.Pos);
    if (f.Memo) {
        FRounds.back().Failed = true;
        FRounds.back().Outcome = failed;
    }
    if (!f.First) return EndRepetition(f, e, nullptr);
    TakeFailure(f, e, failed);
    if (f.Memo) RememberRounds(f, e, nullptr);
    return TStep::Done;
}

TsxSyntaxParser::TStep TsxSyntaxParser::EndRepetition(TMatchFrame& f, const TGrammarElement& e,
                                                      const TMemoEntry* tail) {
    if (f.Memo) RememberRounds(f, e, tail);
    return TStep::Next;
}

// ---------------------------------------------------------------------------
// Rule references: each match makes a node. Matches of rules whose outcome
// depends on the input alone are remembered, failed ones and successful
// ones with their node.

TsxSyntaxParser::TStep TsxSyntaxParser::StartReference(TMatchFrame& f, const TGrammarElement& e) {
    const int target = e.Arg;
    TNoTerminal* nt = FNoTerminals.Find(target);
    bool memo = FMemoRule[std::size_t(target)] && MemoActive();
    // Nodes of remembered matches go only into nodes no handler is given
    // while they are made.
    const bool reuse = FTakesMemoNodes[std::size_t(f.Rule)];
    if (memo) {
        if (const TMemoEntry* hit = RuleInMemo(target) ? FMemo.Find(RuleKey(target, f.Pos)) : nullptr) {
            const TMemoEntry m = *hit;
            ++FBranchCount;
            if (!m.Succeeded) {
                // The same failure as before, with the same traces in the
                // results; the node it made and dropped is not made again.
                ReplayOutcome(m);
                if (FLastRemarkFound > f.Pos) FLastRemarkFound = 0;
                f.CurrentRule = target;
                f.Outcome = m.Outcome.Result;
                f.Pos = m.Outcome.InputPos;
                f.SyntaxPos = e.Start;
                if (f.Suggest) f.Suggestion = m.Outcome.Suggestion;
                return TStep::Done;
            }
            if (reuse && ReplayRemarks(m.RemarkBegin, m.RemarkEnd)) {
                // The same match as before: its node goes into this list too.
                ReplayOutcome(m);
                TNodePool::AddRef(m.Node);
                f.Owner->FNodes.FItems.push_back(m.Node);
                f.Owner->FShared = true;
                f.Pos = m.Outcome.InputPos;
                FLastRemarkFound = 0;
                f.Suggest = true;
                return TStep::Next;
            }
            // Matched again, here or because the remark handler changed
            // what is read.
            memo = MemoActive();
        }
    }
    f.Mark = f.Owner->FNodes.Count();
    TNoTerminalNode* node = FPool.New(this, target);
    node->FInputInitialPos = f.Pos;
    node->FInclude = FCurrentInclude;
    node->FOwnerNodes = &f.Owner->FNodes;
    std::vector<TNoTerminalNode*>& items = f.Owner->FNodes.FItems;
    // Most nodes have a few children: room for them at once, not one at a
    // time (a freed node keeps its room for its next use).
    if (items.capacity() == 0) items.reserve(4);
    items.push_back(node);
    if (FOnNewNode) FOnNewNode(node);
    f.Node = node;
    f.Memo = memo;
    f.Reuse = reuse;
    if (memo) {
        f.Outer = FFurthest;
        FFurthest = TFurthest{};
        f.MemoVersion = FStateVersion;
        f.Effort = FBranchCount;
        f.RemarkMark = int(FRemarkLog.size());
    }
    return Call(node, nt->FSequence, f.Pos, target);
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeReference(TMatchFrame& f, const TGrammarElement& e) {
    TParsingResults& r = *FResults;
    const int target = e.Arg;
    TNoTerminal* nt = FNoTerminals.Find(target);
    TNoTerminalNode* node = f.Node;
    bool ok = IsSuccess(r.Result);
    TFurthest inner;
    const bool remember =
        f.Memo && f.MemoVersion == FStateVersion && FBranchCount - f.Effort >= kMemoMinEffort;
    if (f.Memo) {
        inner = FFurthest;
        if (!ok && remember) {
            TMemoEntry m;
            m.Outcome = TMatchOutcome{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos};
            m.Furthest = inner;
            Remember(RuleKey(target, f.Pos), m);
        }
        FFurthest = Later(f.Outer, inner);
    }
    node->SetInputFinalPos(r.InputPos - 1);
    if (ok && nt->FOnAcceptNode) {
        // The handler sees the node as the tree will have it.
        if (node->FShared) SettleTree(node);
        if (!nt->FOnAcceptNode(node)) {
            r.Result = srIncorrect;
            ok = false;
        }
    }
    if (ok) {
        if (remember && f.Reuse && f.MemoVersion == FStateVersion && Seen(RuleKey(target, f.Pos))) {
            TMemoEntry m;
            m.Outcome = TMatchOutcome{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos};
            m.Furthest = inner;
            m.Node = node;
            m.Succeeded = true;
            m.RemarkBegin = f.RemarkMark;
            m.RemarkEnd = int(FRemarkLog.size());
            Remember(RuleKey(target, f.Pos), m);
        }
        if (node->FShared) f.Owner->FShared = true;
        f.Pos = r.InputPos;
        FLastRemarkFound = 0;
        f.Suggest = true;
        return TStep::Next;
    }
    const TSyntaxResult failed = r.Result;
    const int failedPos = r.InputPos;
    const QChar failedSuggestion = r.Suggestion;
    Undo(f.Owner, f.Mark, f.Pos);
    f.CurrentRule = target;
    f.Outcome = failed;
    f.Pos = failedPos;
    f.SyntaxPos = e.Start;
    if (f.Suggest) f.Suggestion = failedSuggestion;
    return TStep::Done;
}

// ---------------------------------------------------------------------------
// The frames

void TsxSyntaxParser::Match(TNoTerminalNode* owner, int sequence, int pos, int rule) {
    const std::size_t base = FFrames.size();
    Enter(TCall{owner, sequence, pos, rule});
    bool resumed = false;
    for (;;) {
        TMatchFrame& f = FFrames.back();
        TStep step;
        if (resumed) {
            resumed = false;
            step = ResumeElement(f, f.Elements[f.Index]);
        } else if (f.Index == f.Count) {
            f.SyntaxPos = f.TextLength + 1;
            f.Outcome = AtEnd(f.Pos) ? srCorrect : srOverFlow;
            step = TStep::Done;
        } else {
            const TGrammarElement& e = f.Elements[f.Index];
            f.SyntaxPos = e.End;
            step = StartElement(f, e);
        }
        switch (step) {
        case TStep::Next: ++f.Index; break;
        // The frame may move when the stack grows: it is not used after this.
        case TStep::Call:
            if (SettleAtLead(FCall))
                resumed = true;
            else
                Enter(FCall);
            break;
        case TStep::Done:
            Leave(f);
            FFrames.pop_back();
            --FDepth;
            if (FFrames.size() == base) return;
            resumed = true;
            break;
        }
    }
}

// Most matches the grammar tries fail on their first character: a statement
// is tried as each kind of statement in turn; and many are of one character.
// Where the sequence's lead decides, the match's outcome is given as its
// match would leave it, provided nothing the match would meet on the way
// can act: no remark at the character or after it, no handler of nodes or
// of refused remarks to tell, no bound reached, no end of the input.
inline bool TsxSyntaxParser::SettleAtLead(const TCall& call) {
    const TSequenceLead& lead = FLeads[std::size_t(call.Sequence)];
    if (!lead.Known || call.Pos < 1 || call.Pos > FInputEnd) return false;
    const char16_t c = FBuffer[call.Pos - 1];
    if (c >= 128) return false;
    if (!lead.MayStart(c)) return FailAtLead(call, lead);
    return lead.SingleChar && TakeAtLead(call, lead);
}

bool TsxSyntaxParser::TakeAtLead(const TCall& call, const TSequenceLead& lead) {
    const int pos = call.Pos;
    const int end = pos + 1;
    if (!FLeadFilter || FBranchCount + 1 > FEffortLimit || FDepth + 1 > FMaxNestingDepth || end > FInputEnd)
        return false;
    if (!QuietAt(pos) || !QuietAt(end)) return false;
    ++FBranchCount;
    TParsingResults& results = *FResults;
    results.Result = srOverFlow;
    results.InputPos = end;
    results.SyntaxPos = lead.MatchSyntaxPos;
    results.Suggestion = QChar();
    if (end > results.MaxInputPos) {
        results.NoTerminalIndex = call.Rule;
        results.MaxInputPos = end;
        results.LastResult = srOverFlow;
    }
    if (end > FFurthest.Pos) FFurthest = TFurthest{end, call.Rule, srOverFlow};
    return true;
}

bool TsxSyntaxParser::FailAtLead(const TCall& call, const TSequenceLead& lead) {
    const int pos = call.Pos;
    if (!FLeadFilter || FBranchCount + lead.Effort > FEffortLimit || FDepth + lead.Depth > FMaxNestingDepth)
        return false;
    if (FLastRemarkFound > pos || (lead.MakesNodes && (FOnNewNode || FOnRefuseNode))) return false;
    if (!QuietAt(pos) || !QuietAt(pos + 1)) return false;
    FBranchCount += lead.Effort;
    TParsingResults& results = *FResults;
    const int rule = lead.Rule < 0 ? call.Rule : lead.Rule;
    results.Result = srIncorrect;
    results.InputPos = pos;
    results.SyntaxPos = lead.SyntaxPos;
    results.Suggestion = QChar();
    if (pos > results.MaxInputPos) {
        results.NoTerminalIndex = rule;
        results.MaxInputPos = pos;
        results.LastResult = srIncorrect;
    }
    if (pos > FFurthest.Pos) FFurthest = TFurthest{pos, rule, srIncorrect};
    if (lead.FailsLiteralString) FLastRemarkFound = 0;
    return true;
}

// Skipping remarks at the position would do nothing.
inline bool TsxSyntaxParser::QuietAt(int pos) const {
    if (FContinueOnRemarks || FComments.Version() != FRemarkTableVersion) return false;
    if (pos > FInputEnd) return true;
    const char16_t c = FBuffer[pos - 1];
    if (c < 128 ? !FRemarkOpeners[c] : !FRemarkOpenerBeyondAscii) return true;
    return FindRemarkAt(pos) == nullptr;
}

inline void TsxSyntaxParser::Enter(const TCall& call) {
    if (++FBranchCount > FEffortLimit) AbortParse(TParseLimit::Effort);
    if (++FDepth > FMaxNestingDepth) AbortParse(TParseLimit::NestingDepth);
    const TGrammarSequence& seq = FProgram.Sequence(call.Sequence);
    TMatchFrame& f = FFrames.emplace_back();
    f.Owner = call.Owner;
    f.Elements = FProgram.Elements(seq);
    f.Count = seq.Count;
    f.TextLength = seq.TextLength;
    f.Rule = call.Rule;
    f.CurrentRule = call.Rule;
    f.Pos = call.Pos;
    SkipRemarks(f.Pos);
}

inline void TsxSyntaxParser::Leave(const TMatchFrame& f) {
    TParsingResults& results = *FResults;
    results.Result = f.Outcome;
    results.InputPos = f.Pos;
    results.SyntaxPos = f.SyntaxPos;
    results.Suggestion = f.Suggestion;
    if (f.Outcome != srCorrect) {
        if (f.Pos > results.MaxInputPos) {
            results.NoTerminalIndex = f.CurrentRule;
            results.MaxInputPos = f.Pos;
            results.LastResult = f.Outcome;
        }
        if (f.Pos > FFurthest.Pos) FFurthest = TFurthest{f.Pos, f.CurrentRule, f.Outcome};
    }
}

TsxSyntaxParser::TStep TsxSyntaxParser::StartElement(TMatchFrame& f, const TGrammarElement& e) {
    switch (e.Kind) {
    case TGrammarElementKind::Literal: return MatchLiteral(f, e);
    case TGrammarElementKind::Digit: return MatchDigit(f, e);
    case TGrammarElementKind::Letter: return MatchLetter(f, e);
    case TGrammarElementKind::WordEnd: return MatchWordEnd(f, e);
    case TGrammarElementKind::AnyChar: return MatchAnyChar(f, e);
    case TGrammarElementKind::CustomLexeme: return MatchCustomLexeme(f, e);
    case TGrammarElementKind::AcceptedChar: return MatchAcceptedChar(f, e);
    case TGrammarElementKind::StringLiteral: return MatchStringLiteral(f, e);
    case TGrammarElementKind::Blank: return MatchBlank(f, e);
    case TGrammarElementKind::LineBreakBlank:
    case TGrammarElementKind::SameLineBlank: return MatchLineBlank(f, e);
    case TGrammarElementKind::LiteralString: return StartLiteralString(f, e);
    case TGrammarElementKind::Optional: return StartOptional(f, e);
    case TGrammarElementKind::Repetition: return StartRepetition(f, e);
    case TGrammarElementKind::Alternatives: return StartAlternatives(f, e);
    case TGrammarElementKind::Reference: return StartReference(f, e);
    case TGrammarElementKind::GrammarFault: RaiseGrammarFault(e, f.Rule);
    }
    return TStep::Next;
}

TsxSyntaxParser::TStep TsxSyntaxParser::ResumeElement(TMatchFrame& f, const TGrammarElement& e) {
    switch (e.Kind) {
    case TGrammarElementKind::LiteralString: return ResumeLiteralString(f, e);
    case TGrammarElementKind::Optional: return ResumeOptional(f, e);
    case TGrammarElementKind::Repetition: return ResumeRepetition(f, e);
    case TGrammarElementKind::Alternatives: return ResumeAlternatives(f, e);
    case TGrammarElementKind::Reference: return ResumeReference(f, e);
    default: return TStep::Next;
    }
}

} // namespace kv
