/*
 * Loads a grammar given as text lines, compiles it for matching, and manages the text a parse
 * reads. LoadGrammar turns each line into a rule and replaces rule names by numbers;
 * PrepareProgram then compiles the rules and works out which matches may be remembered. During
 * reading, SkipRemarksSlow finds remarks and DeliverRemark hands them to a handler, which may move
 * the position, replace the text or start an included input that AtEndSlow later leaves. Reading
 * positions count from 1, and FBuffer and FInputEnd mirror FInput, so a change of FInput has to be
 * followed by UpdateInputView. Changes that could alter the outcome of a running parse go through
 * StateChanged, which drops the remembered matches.
 */
#include "engine/syntax_parser.h"

#include "platform/rtl/names.h"
#include "platform/rtl/strings.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <climits>

namespace kv {

namespace {

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

// Folds ASCII letters only, so rule names that differ in the case of other letters stay different
// names.
QString AsciiLowerString(const QString& s) {
    QString out = s;
    for (QChar& c : out) c = QChar(AsciiLower(c.unicode()));
    return out;
}

// The platform's text-to-lines split: CR LF, LF or CR end a line; a break at
// the very end adds no empty line.
QStringList SplitLines(const QString& text) {
    // "a", CR LF, LF, "b" gives three lines: "a", an empty one and "b". An empty text gives no
    // lines at all.
    QStringList lines;
    qsizetype begin = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == kCR || c == kLF) {
            lines.push_back(text.mid(begin, i - begin));
            // Steps over the LF of a CR LF pair; otherwise the pair would count as two breaks and
            // add an empty line.
            if (c == kCR && i + 1 < n && text[i + 1].unicode() == kLF) ++i;
            begin = i + 1;
        }
    }
    if (begin < n) lines.push_back(text.mid(begin));
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// Rules, comments, includes

void TNoTerminal::SetSyntax(const QString& value) {
    FSyntax = value;
    // The compiled sequences were made from the old text. A rule outside a list, or in a list
    // without a parser, has nobody to tell.
    if (FNoTerminals && FNoTerminals->Parser()) FNoTerminals->Parser()->ProgramChanged();
}

// PrepareProgram looks at the accept handlers and not at these two, so setting them leaves the
// compiled program valid.
void TNoTerminal::AssignNodeScanningEvents(TNodeScanProc AOnBeforeNodeScan, TNodeScanProc AOnAfterNodeScan) {
    FOnBeforeNodeScan = std::move(AOnBeforeNodeScan);
    FOnAfterNodeScan = std::move(AOnAfterNodeScan);
}

TNoTerminal* TNoTerminals::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)].get();
}

// Gives the first of several rules with the same name, or -1. The search is linear; LoadGrammar
// builds a hash of its own for resolving references.
int TNoTerminals::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameName(FItems[std::size_t(i)]->FIdS, name)) return i;
    return -1;
}

// The list holds owning pointers, so a returned rule keeps its address while more are added, until
// Clear destroys it. The check comes first, so a refused call changes nothing.
TNoTerminal* TNoTerminals::Add() {
    if (FParser) FParser->CheckNotParsing("Cannot change the grammar when parsing");
    auto rule = std::make_unique<TNoTerminal>();
    rule->FNoTerminals = this;
    rule->FIndex = Count();
    FItems.push_back(std::move(rule));
    if (FParser) FParser->ProgramChanged();
    return FItems.back().get();
}

void TNoTerminals::Clear() {
    if (FParser) FParser->CheckNotParsing("Cannot change the grammar when parsing");
    FItems.clear();
    if (FParser) FParser->ProgramChanged();
}

void TSyntaxComment::SetOpenString(const QString& value) {
    FOpenString = value;
    // The version tells SkipRemarksSlow that its table of opening characters is out of date. A
    // comment not yet in a list has no version to raise.
    if (FOwner) ++FOwner->FVersion;
}

void TSyntaxComment::SetCloseString(const QString& value) {
    FCloseString = value;
    if (FOwner) ++FOwner->FVersion;
}

void TSyntaxComment::SetPriorDelims(const QString& value) {
    FPriorDelims = value;
    if (FOwner) ++FOwner->FVersion;
}

TSyntaxComment* TSyntaxComments::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)].get();
}

TSyntaxComment* TSyntaxComments::Add(const QString& AOpenString, const QString& ACloseString,
                                     const QString& APriorDelims) {
    auto c = std::make_unique<TSyntaxComment>();
    c->FOwner = this;
    c->FOpenString = AOpenString;
    c->FCloseString = ACloseString;
    c->FPriorDelims = APriorDelims;
    FItems.push_back(std::move(c));
    ++FVersion;
    return FItems.back().get();
}

void TSyntaxComments::Delete(int index) {
    // Called for its range check alone: a bad index throws here, before the erase.
    Items(index);
    FItems.erase(FItems.begin() + index);
    ++FVersion;
}

void TSyntaxComments::Clear() {
    FItems.clear();
    ++FVersion;
}

TInclude* TIncludes::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)].get();
}

TInclude* TIncludes::Find(const QString& name) const {
    for (const auto& inc : FItems)
        if (SameName(inc->Name(), name)) return inc.get();
    return nullptr;
}

// Entries are held by pointer, so FCurrentInclude and the includes noted in saved inputs stay
// valid while the list grows.
TInclude* TIncludes::Add() {
    FItems.push_back(std::make_unique<TInclude>());
    return FItems.back().get();
}

// ---------------------------------------------------------------------------
// Parser: construction, properties

TsxSyntaxParser::TsxSyntaxParser() : FNoTerminals(this) {
    // The root node exists from the start; Clear and ReleaseTree replace it with a fresh one, so
    // FNode stays usable between parses.
    FNode = FPool.New(nullptr, 0);
    FComments.Add(QStringLiteral("{"), QStringLiteral("}"));
    UpdateInputView();
}

TsxSyntaxParser::~TsxSyntaxParser() = default;

void TsxSyntaxParser::CheckNotParsing(const char* what) const {
    if (FParsing) throw EParserError(QString::fromLatin1(what));
}

// DeliverRemark raises the flag around its call of the remark handler. The methods guarded by this
// check change values that DeliverRemark reads back afterwards, so at another time their effect
// would be lost.
void TsxSyntaxParser::CheckProcessingRemarks(const char* what) const {
    if (!FProcessingRemarks)
        throw EParserError(QString::fromLatin1(what) +
                           QStringLiteral(" should only be called when processing input remarks"));
}

void TsxSyntaxParser::SetGrammar(const QStringList& lines) {
    CheckNotParsing("Cannot change the grammar when parsing");
    FGrammar = lines;
    LoadGrammar();
}

void TsxSyntaxParser::SetGrammarText(const QString& text) { SetGrammar(SplitLines(text)); }

// Each line, the last included, is followed by CR LF, so "ab" and "c" make a text of 7 characters.
// PosToRowCol counts two characters per line break in the same way.
void TsxSyntaxParser::SetStrings(const QStringList& lines) {
    FStrings = lines;
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines) size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    FInput = text;
    UpdateInputView();
    // Allowed during a parse, but what was matched in the old text must then be forgotten.
    if (FParsing) StateChanged();
}

void TsxSyntaxParser::SetInput(const QString& value) {
    CheckProcessingRemarks("SetInput");
    // The reading position is left alone. A handler that wants another one calls
    // SetCurrentInputPos after this, since that call limits the position by the length of the text
    // then current.
    FInput = value;
    UpdateInputView();
    StateChanged();
}

// The counterpart of SetInput for use between parses. The text is taken as it is, without the line
// ends that SetStrings adds.
void TsxSyntaxParser::LoadInput(const QString& text) {
    CheckNotParsing("Cannot change the input when parsing");
    FInput = text;
    UpdateInputView();
}

void TsxSyntaxParser::SetAllowUnicodeIds(bool value) {
    FAllowUnicodeIds = value;
    // The setting affects what matches, so results remembered earlier in this parse may be wrong
    // under the new value.
    if (FParsing) StateChanged();
}

void TsxSyntaxParser::SetTargetPos(int value) {
    FTargetPos = value;
    if (FParsing) StateChanged();
}

void TsxSyntaxParser::SetStringDelimitter(QChar value) {
    FStringDelimitter = value;
    if (FParsing) StateChanged();
}

QString TsxSyntaxParser::GetCustomLexeme(int index) const {
    if (index < 0 || index >= int(FCustomLexemes.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FCustomLexemes[std::size_t(index)];
}

void TsxSyntaxParser::SetCustomLexeme(int index, const QString& value) {
    if (index < 0 || index >= int(FCustomLexemes.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FCustomLexemes[std::size_t(index)] = value;
    if (FParsing) StateChanged();
}

// While this is set, SkipRemarksSlow passes over ordinary text too, one character at a time, until
// a handler turns it off or the input ends. This lets a handler leave out the text between two
// remarks.
void TsxSyntaxParser::SetContinueOnRemarks(bool value) {
    CheckProcessingRemarks("SetContinueOnRemarks");
    FContinueOnRemarks = value;
    StateChanged();
}

// The new position takes effect when the handler returns and DeliverRemark copies it back. In a
// text of 10 characters, 0 becomes 1 and 50 becomes 11, the position just past the end.
void TsxSyntaxParser::SetCurrentInputPos(int value) {
    CheckProcessingRemarks("SetCurrentInputPos");
    // Reading never starts before the text or far past its end.
    FCurrentInputPos = std::clamp(value, 1, int(FInput.size()) + 1);
}

void TsxSyntaxParser::SetCurrentMaxInputPos(int value) {
    CheckProcessingRemarks("SetCurrentMaxInputPos");
    FCurrentMaxInputPos = value;
}

void TsxSyntaxParser::IncludeInput(const QString& AName) {
    CheckProcessingRemarks("IncludeInput");
    // An input that includes itself, directly or not, would never end.
    if (int(FSavedInputs.size()) >= kMaxIncludeDepth)
        throw EParserError(QStringLiteral("Included inputs nested too deeply on '%1'").arg(AName));
    // Keeps what AtEndSlow needs to resume the outer text. For a remark at positions 2 to 7 the
    // saved position is 8, just behind it, unless the handler moved it before including.
    FSavedInputs.push_back(TSavedInput{FCurrentInclude, FCurrentInputPos, FCurrentMaxInputPos, FInput});
    FCurrentInputPos = 1;
    FCurrentMaxInputPos = 0;
    if (TInclude* found = FIncludes.Find(AName)) {
        // An input included before under this name is read again from its stored buffer, without
        // asking the handler.
        FCurrentInclude = found;
        FInput = found->InputBuffer();
    } else {
        TObject* info = nullptr;
        // Whatever FInput and info hold after this call becomes the buffer and the info object of
        // the new entry, to be reused when the name comes up again.
        if (FOnIncludeInput) FOnIncludeInput(this, AName, FInput, info);
        TInclude* inc = FIncludes.Add();
        inc->SetName(AName);
        inc->SetInfoObject(info);
        inc->SetInputBuffer(FInput);
        FCurrentInclude = inc;
    }
    // Comes after FCurrentInclude is set, because the end of the view depends on whether an
    // include is current.
    UpdateInputView();
    StateChanged();
}

void TsxSyntaxParser::Clear() {
    CheckNotParsing("Cannot clear parser when parsing");
    FPool.Release(FNode);
    FNode = FPool.New(nullptr, 0);
    FScanningInputPos = 0;
    // Takes the main text from the first saved input, so it must run before the saved inputs are
    // cleared. Those entries also point into FIncludes and have to go before it is emptied.
    RestoreMainInput();
    FSavedInputs.clear();
    FIncludes.Clear();
    FCurrentInclude = nullptr;
    FContinueOnRemarks = false;
    UpdateInputView();
}

// Drops the tree only; the input and the includes, which Clear resets or empties, are kept.
void TsxSyntaxParser::ReleaseTree() {
    CheckNotParsing("Cannot clear parser when parsing");
    FPool.Release(FNode);
    FPool.Trim();
    FNode = FPool.New(nullptr, 0);
}

// ---------------------------------------------------------------------------
// Grammar loading

void TsxSyntaxParser::LoadGrammar() {
    FNoTerminals.Clear();
    // Blank lines make rules too, so a rule's number equals its line's index in the grammar.
    for (const QString& line : FGrammar) {
        TNoTerminal* rule = FNoTerminals.Add();
        // A line reads <name>flags:syntax. In "<Expr>R:<Term>" the marks stand at 0, 5 and 7,
        // which gives the name "Expr", the flags "R" and the syntax "<Term>". A missing colon
        // leaves the syntax empty.
        const qsizetype lt = line.indexOf(QLatin1Char('<'));
        const qsizetype gt = line.indexOf(QLatin1Char('>'));
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        rule->FIdS = gt > lt ? line.mid(lt + 1, gt - lt - 1) : QString();
        const QString flags = colon > gt ? line.mid(gt + 1, colon - gt - 1) : QString();
        rule->FReverseScanning = flags.contains(QLatin1Char('R'));
        rule->FSyntaxText = colon >= 0 ? line.mid(colon + 1) : QString();
    }

    // First rule of each name, for turning references into numbers.
    QHash<QString, int> byName;
    // Runs backwards because insert overwrites: the first rule of a name is entered last and wins.
    for (int i = FNoTerminals.Count() - 1; i >= 0; --i)
        byName.insert(AsciiLowerString(FNoTerminals.Items(i)->FIdS), i);
    // An unknown name gives -1, which goes into the rule's text as <-1>.
    auto indexOf = [&](const QString& name) { return byName.value(AsciiLowerString(name), -1); };

    // The double-quote state runs on from rule to rule.
    bool quoted = false;
    // A second pass, since a reference may name a rule further down. If Term is rule 3, the text
    // "<" <Term> becomes "<" <3>: the quoted bracket is copied and the other one is resolved.
    for (int i = 0; i < FNoTerminals.Count(); ++i) {
        TNoTerminal* rule = FNoTerminals.Items(i);
        const QString& text = rule->FSyntaxText;
        QString out;
        out.reserve(text.size());
        bool inReference = false;
        QString name;
        for (QChar c : text) {
            // Tested before the quotes, so a double quote inside a reference belongs to the name
            // and does not switch the quoted state.
            if (inReference) {
                if (c == QLatin1Char('>')) {
                    out += QLatin1Char('<') + QString::number(indexOf(name)) + QLatin1Char('>');
                    inReference = false;
                } else {
                    name += c;
                }
                continue;
            }
            if (c == QLatin1Char('"')) quoted = !quoted;
            // The closing quote has already switched the state off, so it needs the second test to
            // be copied like the opening one.
            if (quoted || c == QLatin1Char('"')) {
                out += c;
                continue;
            }
            if (c == QLatin1Char('<')) {
                inReference = true;
                name.clear();
            } else if (c == QLatin1Char('>')) {
                // A '>' outside quotes always closes a reference, here an empty one.
                out += QLatin1Char('<') + QString::number(indexOf(QString())) + QLatin1Char('>');
            } else {
                out += c;
            }
        }
        // Assigned directly and not through SetSyntax, so that the program change is announced
        // once, after the last rule.
        rule->FSyntax = out;
    }
    FSyntax = FNoTerminals.Count() > 0 ? FNoTerminals.Items(0)->FSyntax : QString();
    ProgramChanged();
}

void TsxSyntaxParser::PrepareProgram() {
    const int count = FNoTerminals.Count();
    // Only the compiled sequences and their leads are kept from call to call. The tables further
    // down depend on handlers and context-free marks and are worked out anew each time.
    if (FProgramStale) {
        FProgram.Clear();
        for (int i = 0; i < count; ++i) {
            TNoTerminal* rule = FNoTerminals.Items(i);
            rule->FSequence = FProgram.Compile(rule->FSyntax, count);
        }
        FEmptySequence = FProgram.Compile(QStringView(), count);
        std::vector<int> ruleSequences(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) ruleSequences[std::size_t(i)] = FNoTerminals.Items(i)->FSequence;
        FLeads = ComputeLeads(FProgram, ruleSequences, kMemoMinEffort);
        FProgramStale = false;
    }

    // A rule's failed match may be remembered when it is marked context-free
    // or when no rule it reaches has an accept handler (nothing else but the
    // input decides its outcome).
    std::vector<std::vector<int>> referrers(static_cast<std::size_t>(count));
    // Turns the references round: referrers[t] lists the rules that mention rule t, so the search
    // below can go from a handler up to its users.
    std::vector<int> refs;
    for (int i = 0; i < count; ++i) {
        refs.clear();
        FProgram.CollectReferences(FNoTerminals.Items(i)->FSequence, refs);
        for (int target : refs) referrers[std::size_t(target)].push_back(i);
    }
    std::vector<std::uint8_t> reachesHandler(std::size_t(count), 0);
    std::vector<int> work;
    // Rules with handlers start the search but are not marked for it. If rule 0 refers to 1, 1
    // refers to 2, and 2 has the handler, then 1 and 0 get marked and 2 does not.
    for (int i = 0; i < count; ++i) {
        const TNoTerminal* rule = FNoTerminals.Items(i);
        if (rule->FOnAcceptNode || rule->FOnAcceptCharacter) work.push_back(i);
    }
    while (!work.empty()) {
        const int target = work.back();
        work.pop_back();
        for (int from : referrers[std::size_t(target)]) {
            // A rule is queued by this step only when it is first marked, so the search ends even
            // when rules refer to each other in a circle.
            if (!reachesHandler[std::size_t(from)]) {
                reachesHandler[std::size_t(from)] = 1;
                work.push_back(from);
            }
        }
    }
    FMemoRule.assign(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        FMemoRule[std::size_t(i)] = FNoTerminals.Items(i)->FContextFree || !reachesHandler[std::size_t(i)];

    // The rounds of a repetition may be remembered when they make nodes and
    // depend on nothing but the input: every rule they refer to may be
    // remembered and no character of theirs is left to a handler.
    FMemoRounds.assign(std::size_t(FProgram.SequenceCount()), 0);
    for (int s = 0; s < FProgram.SequenceCount(); ++s) {
        const TGrammarSequence& seq = FProgram.Sequence(s);
        const TGrammarElement* elements = FProgram.Elements(seq);
        for (int k = 0; k < seq.Count; ++k) {
            if (elements[k].Kind != TGrammarElementKind::Repetition) continue;
            // The argument of a repetition is the number of its content's sequence, which is why
            // FMemoRounds has an entry per sequence and not per rule.
            const int content = elements[k].Arg;
            refs.clear();
            FProgram.CollectReferences(content, refs);
            bool free = !refs.empty() && !FProgram.ConsultsHandlers(content);
            for (int target : refs) free = free && FMemoRule[std::size_t(target)];
            FMemoRounds[std::size_t(content)] = free;
        }
    }
    FRuleInMemo.assign(std::size_t(count), 0);
    FTakesMemoNodes.assign(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        FTakesMemoNodes[std::size_t(i)] = !FProgram.ConsultsHandlers(FNoTerminals.Items(i)->FSequence);

    PrepareRemarkTable();
}

// Notes which characters can begin a remark. With the openings "{" and "rem", the marked ones are
// "{", "R" and "r"; both cases count because FindRemarkAt ignores case. Characters beyond ASCII
// share a single flag.
void TsxSyntaxParser::PrepareRemarkTable() {
    FRemarkOpeners.fill(false);
    FRemarkOpenerBeyondAscii = false;
    for (int i = 0; i < FComments.Count(); ++i) {
        const QString& open = FComments.Items(i)->OpenString();
        if (open.isEmpty()) {
            // An empty opening matches everywhere.
            FRemarkOpeners.fill(true);
            FRemarkOpenerBeyondAscii = true;
            break;
        }
        const char16_t c = open[0].unicode();
        if (c < 128) {
            FRemarkOpeners[AsciiUpper(c)] = true;
            FRemarkOpeners[AsciiLower(c)] = true;
        } else {
            FRemarkOpenerBeyondAscii = true;
        }
    }
    // SkipRemarksSlow compares this with the list's version and rebuilds the table when comments
    // changed during a parse.
    FRemarkTableVersion = FComments.Version();
}

void TsxSyntaxParser::UpdateInputView() {
    // FBuffer points into FInput without a copy, so it is good only until FInput changes. Empty
    // text gets a literal, which keeps the pointer from being null.
    FBuffer = FInput.isEmpty() ? u"" : reinterpret_cast<const char16_t*>(FInput.constData());
    const int size = int(FInput.size());
    // FEndPos limits the main input only. With FEndPos at 100, a main text of 250 characters is
    // read up to 100, an included one of that length up to 250.
    FInputEnd = FCurrentInclude ? size : std::min(FEndPos, size);
}

void TsxSyntaxParser::RestoreMainInput() {
    // A parse that failed inside an included input leaves that text current;
    // the unit's own text comes back.
    if (!FSavedInputs.empty()) {
        // The outermost input was saved first, so the front entry holds the main text, however
        // deep the includes went. The view is left for the caller to update.
        FInput = FSavedInputs.front().FSavedInputBuffer;
        FSavedInputs.clear();
        FCurrentInclude = nullptr;
    }
}

void TsxSyntaxParser::StateChanged() {
    // Remembered failures may no longer hold, and matches under way must
    // not be remembered.
    ++FStateVersion;
    ClearMemo();
}

// ---------------------------------------------------------------------------
// Reading the input

void TsxSyntaxParser::RaiseGrammarFault(const TGrammarElement& e, int rule) const {
    // A fault travels as a program element whose Char holds the kind of fault. The rule number
    // serves only to name the rule in the message.
    const TNoTerminal* nt = FNoTerminals.Find(rule);
    const QString name = nt ? nt->IdS() : QString();
    const char* text = "";
    switch (TGrammarFault(e.Char)) {
    case TGrammarFault::LiteralNotTerminated: text = "Incorrect grammar. Literal string not terminated on '%1'"; break;
    case TGrammarFault::SubexpressionNotTerminated:
        text = "Incorrect grammar. Subexpression not terminated on '%1'";
        break;
    case TGrammarFault::SubexpressionEmpty: text = "Incorrect grammar. Subexpression is empty on '%1'"; break;
    case TGrammarFault::UnknownRule: text = "Incorrect grammar. Unknown rule referenced on '%1'"; break;
    }
    throw EParserError(QString::fromLatin1(text).arg(name));
}

bool TsxSyntaxParser::AtEndSlow(int& pos) {
    // A loop, because several inputs can end at once: an include may stand at the very end of the
    // text that included it. The end is reported only when no saved input is left.
    while (pos > FInputEnd) {
        if (FSavedInputs.empty()) return true;
        TSavedInput saved = std::move(FSavedInputs.back());
        FSavedInputs.pop_back();
        FCurrentInclude = saved.FSavedInclude;
        pos = saved.FSavedInputPosition;
        FResults->MaxInputPos = saved.FSavedMaxInputPosition;
        FInput = saved.FSavedInputBuffer;
        UpdateInputView();
        StateChanged();
        // The outer text resumes right behind the remark that included the other input, where
        // another remark may follow. That one may include an input too, so the position is tested
        // again.
        SkipRemarks(pos);
    }
    return false;
}

// Returns the first comment in list order whose opening stands at pos. When one opening begins
// another, the one added earlier wins.
const TSyntaxComment* TsxSyntaxParser::FindRemarkAt(int pos) const {
    if (pos < 1 || pos > FInputEnd) return nullptr;
    for (int i = 0; i < FComments.Count(); ++i) {
        const TSyntaxComment* c = FComments.Items(i);
        const QString& open = c->OpenString();
        const int len = int(open.size());
        // The last character of the opening would be at pos + len - 1, so an opening cut off by
        // the end of the input does not count.
        if (pos + len - 1 > FInputEnd) continue;
        const QString& prior = c->PriorDelims();
        // FBuffer counts from 0, so pos - 2 is the character before pos. It must be one of the
        // prior delimiters; at position 1 there is none and the opening is accepted.
        if (!prior.isEmpty() && pos != 1 && !prior.contains(QChar(FBuffer[pos - 2]))) continue;
        bool match = true;
        for (int k = 0; k < len && match; ++k)
            match = AsciiUpper(FBuffer[pos - 1 + k]) == AsciiUpper(open[k].unicode());
        if (match) return c;
    }
    return nullptr;
}

void TsxSyntaxParser::SkipRemarksSlow(int& pos) {
    if (FComments.Version() != FRemarkTableVersion) PrepareRemarkTable();
    bool again;
    do {
        again = false;
        const TSyntaxComment* remark = FindRemarkAt(pos);
        if (!remark) {
            if (FContinueOnRemarks && pos <= FInputEnd) ++pos;
            // In a do-while loop this goes to the condition, which ends the loop unless ordinary
            // text is being passed over.
            continue;
        }
        const int start = pos;
        pos += int(remark->OpenString().size());
        // Remarks do not nest: the first closing ends it, the end of input otherwise.
        const QString& close = remark->CloseString();
        const int closeLen = int(close.size());
        int found = 0;
        for (int p = pos; p + closeLen - 1 <= FInputEnd; ++p) {
            bool match = true;
            for (int k = 0; k < closeLen && match; ++k)
                match = AsciiUpper(FBuffer[p - 1 + k]) == AsciiUpper(close[k].unicode());
            if (match) {
                found = p;
                break;
            }
        }
        // For "{ab}" at position 1 the closing is found at 4 and reading goes on at 5. Since
        // positions start at 1, a found of 0 can mean that no closing exists.
        pos = found ? found + closeLen : FInputEnd + 1;
        if (!FOnExtractRemark) continue;
        const bool unchanged = DeliverRemark(start, pos - 1, pos);
        // Remarks are skipped again after the handler, unless nothing moved
        // (a remark that consumes nothing would be found for ever).
        again = pos != start || !unchanged;
    } while (again || (FContinueOnRemarks && pos <= FInputEnd));
}

bool TsxSyntaxParser::DeliverRemark(int start, int final, int& pos) {
    // Lowers the flag when the handler throws as well; otherwise the guarded setters would stay
    // open after the failed call.
    struct TProcessing {
        bool& Flag;
        ~TProcessing() { Flag = false; }
    } processing{FProcessingRemarks};
    FProcessingRemarks = true;
    FCurrentInputPos = pos;
    FCurrentMaxInputPos = FResults->MaxInputPos;
    // The last character of the remark. Undo compares it with the position it goes back to, to
    // learn whether remarks were handed out too early.
    FLastRemarkFound = pos - 1;
    // Remembered matches hand their remarks out again when they are used.
    if (MemoActive()) FRemarkLog.emplace_back(start, final);
    const unsigned version = FStateVersion;
    FOnExtractRemark(this, start, final);
    // SetCurrentInputPos and SetCurrentMaxInputPos do not report a change themselves, so a move by
    // the handler is noticed here. This also makes the result false, as the version was taken
    // before the call.
    if (FCurrentInputPos != pos || FCurrentMaxInputPos != FResults->MaxInputPos) StateChanged();
    pos = FCurrentInputPos;
    FResults->MaxInputPos = FCurrentMaxInputPos;
    FProcessingRemarks = false;
    return version == FStateVersion;
}

// Takes back a failed attempt: the owner keeps its first mark nodes, and remarks found beyond pos
// are refused. With 5 nodes and a mark of 3, the fifth goes first, then the fourth.
void TsxSyntaxParser::Undo(TNoTerminalNode* owner, int mark, int pos) {
    if (FLastRemarkFound > pos) {
        if (FOnRefuseRemarks) FOnRefuseRemarks(FCurrentInclude, pos);
        // Reset so that the same remarks are not refused again when an outer attempt fails too.
        FLastRemarkFound = 0;
    }
    std::vector<TNoTerminalNode*>& items = owner->FNodes.FItems;
    while (int(items.size()) > mark) {
        TNoTerminalNode* node = items.back();
        if (FOnRefuseNode) {
            FOnRefuseNode(node);
            // The handler may have changed the list itself.
            if (int(items.size()) <= mark || items.back() != node) continue;
        }
        // Removed from the list before its release, so the owner does not hold a node that has
        // gone back to the pool. A node the handler took out itself is not released here.
        items.pop_back();
        FPool.Release(node);
    }
}

// ---------------------------------------------------------------------------

void PosToRowCol(const QStringList& AStrings, int APos, int& ARow, int& ACol) {
    // APos counts from 0, unlike the parser's reading positions. The sums are wider than int so
    // that the lengths of many lines cannot overflow them.
    long long total = 0;
    for (const QString& line : AStrings) total += line.size() + 2;
    ARow = 1;
    ACol = 1;
    // At or past the end of the text, the answer is column 1 of the row after the last line.
    if (APos >= total) {
        ARow = int(AStrings.size()) + 1;
        return;
    }
    long long start = 0;
    for (int i = 0; i < AStrings.size(); ++i) {
        const int len = int(AStrings[i].size());
        // A line owns its two break characters as well. For "abc" and "de", positions 0 to 4
        // belong to row 1, and position 5 is row 2, column 1.
        if (start <= APos && APos <= start + len + 1) {
            ARow = i + 1;
            // A position on the line break is drawn back to the last character: position 4 in
            // "abc" gives min(5, 3), column 3.
            ACol = std::min(int(APos - start + 1), len);
            return;
        }
        start += len + 2;
    }
}

} // namespace kv
