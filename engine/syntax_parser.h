#pragma once
// TsxSyntaxParser: the engine's grammar-driven parser. It holds a grammar as
// lines of text, one rule per line, and matches a unit's source against the
// first rule with a backtracking interpreter, leaving a tree of nodes that
// the language front ends walk to emit code. Comments are skipped while
// matching and handed to a remark handler; that is how compiler directives
// reach the front ends.
//
// The rules are compiled once into element sequences (see
// syntax_parser_program.h). The matcher keeps its nested matches on a stack
// of its own, not on the thread's, and is bounded: a nesting-depth limit, an
// effort cap, and repetitions that stop after a round that consumed nothing.
// Where it cannot change the outcome, it remembers the matches of rules and
// of repetitions whose outcome depends on nothing but the input, so that
// text the grammar makes it try again and again costs little. A rule or
// group whose first character decides its match (most tried at a position
// fail there at once) is settled without matching, leaving what its match
// would (syntax_parser_leads.h). A unit's text can make it neither hang nor
// crash; a limit that is reached ends the parse as a failed one.

#include "engine/bulk_memory.h"
#include "engine/engine_errors.h"
#include "engine/parse_tree.h"
#include "engine/syntax_parser_leads.h"
#include "engine/syntax_parser_program.h"
#include "platform/rtl/object.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

class TsxSyntaxParser;
class TNoTerminals;
class TSyntaxComments;

enum TSyntaxResult : std::uint8_t {
    srNotDefined, // no outcome yet
    srCorrect,    // the syntax matched and the input is used up
    srIncomplete, // the input ended before the syntax
    srOverFlow,   // the syntax matched and input remains
    srIncorrect,  // mismatch
};

// Shared by all nested calls of one parse.
struct TParsingResults {
    TSyntaxResult Result = srNotDefined;
    QChar Suggestion;
    int InputPos = 0;
    int SyntaxPos = 0;
    int NoTerminalIndex = 0;
    int MaxInputPos = 0;
    TSyntaxResult LastResult = srNotDefined;
};

using TNodeScanProc = std::function<void(TNoTerminalNode* Node)>;
using TAcceptNodeProc = std::function<bool(TNoTerminalNode* Node)>;
using TAcceptCharProc = std::function<bool(TNoTerminalNode* Node, int ACurrentPos)>;
using TNodeStringChangeProc = std::function<QString(TNoTerminalNode* Node)>;
using TNodeNotifyEvent = std::function<void(TNoTerminalNode* Node)>;
using TExtractRemarkEvent = std::function<void(TsxSyntaxParser* AParser, int AStartPos, int AFinalPos)>;
using TRefuseInputEvent = std::function<void(TInclude* AInclude, int AInputPos)>;
using TIncludeInputEvent = std::function<void(TsxSyntaxParser* AParser, const QString& AName,
                                              QString& AInputBuffer, TObject*& AInfoObject)>;

// One rule of the grammar.
class TNoTerminal {
public:
    TNoTerminals* NoTerminals() const { return FNoTerminals; }
    int Index() const { return FIndex; }

    const QString& IdS() const { return FIdS; }
    void SetIdS(const QString& value) { FIdS = value; }
    // The syntax with references turned into rule numbers.
    const QString& Syntax() const { return FSyntax; }
    void SetSyntax(const QString& value);
    // The syntax as written.
    const QString& SyntaxText() const { return FSyntaxText; }
    void SetSyntaxText(const QString& value) { FSyntaxText = value; }
    bool ReverseScanning() const { return FReverseScanning; }
    void SetReverseScanning(bool value) { FReverseScanning = value; }

    // Marks a rule whose match depends on nothing but the input from its
    // position: the accept handlers of the rules inside it look only at
    // nodes inside the rule's own node and have no side effects. Matches of
    // such a rule, failed or not, are remembered for the parse. Rules whose
    // matches reach no accept handler at all count as context-free anyway.
    bool ContextFree() const { return FContextFree; }
    void SetContextFree(bool value) { FContextFree = value; }

    const TNodeScanProc& OnBeforeNodeScan() const { return FOnBeforeNodeScan; }
    void SetOnBeforeNodeScan(TNodeScanProc value) { FOnBeforeNodeScan = std::move(value); }
    const TNodeScanProc& OnAfterNodeScan() const { return FOnAfterNodeScan; }
    void SetOnAfterNodeScan(TNodeScanProc value) { FOnAfterNodeScan = std::move(value); }
    const TAcceptNodeProc& OnAcceptNode() const { return FOnAcceptNode; }
    void SetOnAcceptNode(TAcceptNodeProc value) { FOnAcceptNode = std::move(value); }
    const TAcceptCharProc& OnAcceptCharacter() const { return FOnAcceptCharacter; }
    void SetOnAcceptCharacter(TAcceptCharProc value) { FOnAcceptCharacter = std::move(value); }
    const TNodeStringChangeProc& OnNodeStringChange() const { return FOnNodeStringChange; }
    void SetOnNodeStringChange(TNodeStringChangeProc value) { FOnNodeStringChange = std::move(value); }

    // Sets both scan handlers at once; an empty handler clears its slot.
    void AssignNodeScanningEvents(TNodeScanProc AOnBeforeNodeScan, TNodeScanProc AOnAfterNodeScan);

private:
    friend class TNoTerminals;
    friend class TsxSyntaxParser;

    TNoTerminals* FNoTerminals = nullptr;
    int FIndex = 0;
    QString FIdS;
    QString FSyntax;
    QString FSyntaxText;
    bool FReverseScanning = false;
    bool FContextFree = false;
    TNodeScanProc FOnBeforeNodeScan;
    TNodeScanProc FOnAfterNodeScan;
    TAcceptNodeProc FOnAcceptNode;
    TAcceptCharProc FOnAcceptCharacter;
    TNodeStringChangeProc FOnNodeStringChange;
    // Compiled syntax.
    int FSequence = 0;
};

// The rules, in grammar order; a rule's number is its index.
class TNoTerminals {
public:
    explicit TNoTerminals(TsxSyntaxParser* parser) : FParser(parser) {}
    TsxSyntaxParser* Parser() const { return FParser; }
    int Count() const { return int(FItems.size()); }
    // Raises EListError for an index out of range.
    TNoTerminal* Items(int index) const;
    TNoTerminal* operator[](int index) const { return Items(index); }
    // Nil for an index out of range.
    TNoTerminal* Find(int index) const {
        return index >= 0 && index < Count() ? FItems[std::size_t(index)].get() : nullptr;
    }
    // Number of the first rule with the name (ASCII case ignored), -1 when none.
    int IndexOfName(const QString& name) const;
    TNoTerminal* Add();
    void Clear();

private:
    TsxSyntaxParser* FParser;
    std::vector<std::unique_ptr<TNoTerminal>> FItems;
};

class TSyntaxComment {
public:
    const QString& OpenString() const { return FOpenString; }
    void SetOpenString(const QString& value);
    const QString& CloseString() const { return FCloseString; }
    void SetCloseString(const QString& value);
    // Characters one of which must stand before the opening; empty: no condition.
    const QString& PriorDelims() const { return FPriorDelims; }
    void SetPriorDelims(const QString& value);

private:
    friend class TSyntaxComments;
    TSyntaxComments* FOwner = nullptr;
    QString FOpenString;
    QString FCloseString;
    QString FPriorDelims;
};

// Comment delimiter pairs, in the order they are tried.
class TSyntaxComments {
public:
    int Count() const { return int(FItems.size()); }
    TSyntaxComment* Items(int index) const;
    TSyntaxComment* Add(const QString& AOpenString = QString(), const QString& ACloseString = QString(),
                        const QString& APriorDelims = QString());
    void Delete(int index);
    void Clear();
    // Changes with every change of a pair.
    unsigned Version() const { return FVersion; }

private:
    friend class TSyntaxComment;
    std::vector<std::unique_ptr<TSyntaxComment>> FItems;
    unsigned FVersion = 0;
};

class TInclude {
public:
    const QString& Name() const { return FName; }
    void SetName(const QString& value) { FName = value; }
    // Owned by whoever supplied it.
    TObject* InfoObject() const { return FInfoObject; }
    void SetInfoObject(TObject* value) { FInfoObject = value; }
    const QString& InputBuffer() const { return FInputBuffer; }
    void SetInputBuffer(const QString& value) { FInputBuffer = value; }

private:
    QString FName;
    TObject* FInfoObject = nullptr;
    QString FInputBuffer;
};

class TIncludes {
public:
    int Count() const { return int(FItems.size()); }
    TInclude* Items(int index) const;
    // By name, ASCII case ignored; nil when none.
    TInclude* Find(const QString& name) const;
    TInclude* Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TInclude>> FItems;
};

// An input interrupted by an include.
struct TSavedInput {
    TInclude* FSavedInclude = nullptr;
    int FSavedInputPosition = 0;
    int FSavedMaxInputPosition = 0;
    QString FSavedInputBuffer;
};
using TSavedInputs = std::vector<TSavedInput>;

// Which limit ended the last parse.
enum class TParseLimit : std::uint8_t { None, NestingDepth, Effort };

class TsxSyntaxParser : public TObject {
    KV_OBJECT(TsxSyntaxParser, TObject)
public:
    TsxSyntaxParser();
    ~TsxSyntaxParser() override;
    TsxSyntaxParser(const TsxSyntaxParser&) = delete;
    TsxSyntaxParser& operator=(const TsxSyntaxParser&) = delete;

    // Grammar lines; setting them reloads the rules.
    const QStringList& Grammar() const { return FGrammar; }
    void SetGrammar(const QStringList& lines);
    // The grammar as one text, lines broken by CR LF, LF or CR.
    void SetGrammarText(const QString& text);
    TNoTerminals& NoTerminals() { return FNoTerminals; }
    const TNoTerminals& NoTerminals() const { return FNoTerminals; }

    // Source lines; setting them makes Input their text, each line followed by CR LF.
    const QStringList& Strings() const { return FStrings; }
    void SetStrings(const QStringList& lines);
    const QString& Input() const { return FInput; }
    // Only inside the remark handler.
    void SetInput(const QString& value);
    // Makes the text the input of the next parse as it stands (the source
    // lines are left alone); refused while parsing.
    void LoadInput(const QString& text);

    TNoTerminalNode* Node() const { return FNode; }
    int Effort() const { return FBranchCount; }
    bool Parsing() const { return FParsing; }
    int ScanningInputPos() const { return FScanningInputPos; }
    void SetScanningInputPos(int value) { FScanningInputPos = value; }
    bool DisableBranching() const { return FDisableBranching; }
    void SetDisableBranching(bool value) { FDisableBranching = value; }
    bool AllowUnicodeIds() const { return FAllowUnicodeIds; }
    void SetAllowUnicodeIds(bool value);
    int TargetPos() const { return FTargetPos; }
    void SetTargetPos(int value);
    bool ProcessingRemarks() const { return FProcessingRemarks; }
    TSyntaxComments& Comments() { return FComments; }
    const TSyntaxComments& Comments() const { return FComments; }
    QChar StringDelimitter() const { return FStringDelimitter; }
    void SetStringDelimitter(QChar value);
    QString GetCustomLexeme(int index) const;
    void SetCustomLexeme(int index, const QString& value);

    // Valid only inside the remark handler.
    bool ContinueOnRemarks() const { return FContinueOnRemarks; }
    void SetContinueOnRemarks(bool value);
    int CurrentInputPos() const { return FCurrentInputPos; }
    void SetCurrentInputPos(int value);
    int CurrentMaxInputPos() const { return FCurrentMaxInputPos; }
    void SetCurrentMaxInputPos(int value);
    TInclude* CurrentInclude() const { return FCurrentInclude; }
    const TIncludes& Includes() const { return FIncludes; }
    const TSavedInputs& SavedInputs() const { return FSavedInputs; }
    // Switches reading to the named included input; only inside the remark handler.
    void IncludeInput(const QString& AName);

    const TExtractRemarkEvent& OnExtractRemark() const { return FOnExtractRemark; }
    void SetOnExtractRemark(TExtractRemarkEvent value) { FOnExtractRemark = std::move(value); }
    const TNodeNotifyEvent& OnRefuseNode() const { return FOnRefuseNode; }
    void SetOnRefuseNode(TNodeNotifyEvent value) { FOnRefuseNode = std::move(value); }
    const TRefuseInputEvent& OnRefuseRemarks() const { return FOnRefuseRemarks; }
    void SetOnRefuseRemarks(TRefuseInputEvent value) { FOnRefuseRemarks = std::move(value); }
    const TIncludeInputEvent& OnIncludeInput() const { return FOnIncludeInput; }
    void SetOnIncludeInput(TIncludeInputEvent value) { FOnIncludeInput = std::move(value); }
    const TNodeNotifyEvent& OnNewNode() const { return FOnNewNode; }
    void SetOnNewNode(TNodeNotifyEvent value) { FOnNewNode = std::move(value); }

    // Replaces the tree by an empty root; refused while parsing.
    void Clear();
    // The same, giving the nodes' storage back: for a caller done with a
    // tree, which is many times larger than the text it was made from.
    void ReleaseTree();
    // Matches Input against rule 0 and builds the tree.
    TParsingResults CheckLanguage();

    // Scanning the tree.
    bool ScanSyntaxTree();
    void ScanNode(TNoTerminalNode* ANode);
    TNoTerminalNode* FindNodeByPosition(int APos) const;
    QString RebuildFromNodes();
    bool TestInputString(int APos, const QString& s, bool ACaseSensitive) const;
    TTempNodeList* TempNodes() const { return FTempNodes.get(); }

    // Bounds of the matcher. The depth counts nested matches of groups and
    // rules; the effort cap counts matches in one parse, 0 meaning a cap
    // that grows with the input.
    int MaxNestingDepth() const { return FMaxNestingDepth; }
    void SetMaxNestingDepth(int value) { FMaxNestingDepth = value; }
    int MaxEffort() const { return FMaxEffort; }
    void SetMaxEffort(int value) { FMaxEffort = value; }
    // Remembering matches of context-free rules and repetitions; on by default.
    bool MatchMemo() const { return FMatchMemo; }
    void SetMatchMemo(bool value) { FMatchMemo = value; }
    // Failing at once, without matching, where a rule or group cannot begin
    // with the character at hand; on by default.
    bool LeadFilter() const { return FLeadFilter; }
    void SetLeadFilter(bool value) { FLeadFilter = value; }
    // The limit that ended the last parse, None when it ran to its end.
    TParseLimit LimitReached() const { return FLimitReached; }

    static constexpr int kDefaultMaxNestingDepth = 100000;
    static constexpr int kMaxIncludeDepth = 64;
    // Matches that took fewer steps than this are cheaper to repeat than to
    // remember.
    static constexpr int kMemoMinEffort = 24;

private:
    friend class TNoTerminal;
    friend class TNoTerminals;
    friend class TNoTerminalNode;
    friend class TNoTerminalNodes;

    // The first place of a region of the parse that reached furthest: later
    // places reaching as far do not replace it.
    struct TFurthest {
        int Pos = 0;
        int Rule = 0;
        TSyntaxResult Result = srNotDefined;
    };
    static TFurthest Later(const TFurthest& earlier, const TFurthest& later) {
        return later.Pos > earlier.Pos ? later : earlier;
    }
    // What a match leaves in the results besides the furthest point.
    struct TMatchOutcome {
        TSyntaxResult Result = srNotDefined;
        QChar Suggestion;
        int InputPos = 0;
        int SyntaxPos = 0;
    };
    // A remembered match: of a rule at a position (failed, or succeeded with
    // its node), or of the rounds of a repetition from a position on (the
    // nodes they made, in a segment node).
    struct TMemoEntry {
        TMatchOutcome Outcome;
        TFurthest Furthest;
        TNoTerminalNode* Node = nullptr;
        bool Succeeded = false;
        // Repetitions: the rounds that succeeded and where the last ended.
        int Rounds = 0;
        int End = 0;
        // The remarks handed out meanwhile, in the remark log.
        int RemarkBegin = 0;
        int RemarkEnd = 0;
    };
    // Remembered matches by key: open addressing over small slots (most
    // lookups miss), emptied in one step by moving to a new generation. The
    // entries' nodes are referenced.
    class TMatchMemoTable {
    public:
        const TMemoEntry* Find(std::uint64_t key) const;
        void Insert(std::uint64_t key, const TMemoEntry& entry);
        // Notes that a match was made at the key; true when one was noted
        // or remembered before. Successful matches are remembered the
        // second time they are made: most are made once only.
        bool Seen(std::uint64_t key);
        void Clear(TNodePool& pool);

    private:
        static constexpr unsigned kSeenOnly = ~0u;
        struct TSlot {
            std::uint64_t Key = 0;
            unsigned Generation = 0;
            unsigned Entry = 0; // or kSeenOnly
        };
        TSlot& Place(std::uint64_t key, bool& found);
        std::size_t Home(std::uint64_t key) const {
            return std::size_t((key * 0x9E3779B97F4A7C15ull) >> FShift);
        }
        void Grow();
        // A large unit's memo runs to megabytes.
        std::vector<TSlot, TBulkAllocator<TSlot>> FSlots;
        std::size_t FCount = 0;
        std::vector<TMemoEntry, TBulkAllocator<TMemoEntry>> FEntries;
        int FShift = 64;
        unsigned FGeneration = 1;
        std::vector<TNoTerminalNode*> FNodes;
    };

    // One match of a sequence under way, on the matcher's own stack. Only
    // the fields every match uses are set when it begins; the others belong
    // to the element waiting for a nested match, which sets them.
    struct TMatchFrame {
        TMatchFrame() {}
        TNoTerminalNode* Owner;
        const TGrammarElement* Elements;
        int Count;
        int TextLength;
        int Rule;
        int CurrentRule;
        int Index = 0;
        int Pos;
        int SyntaxPos = 1;
        QChar Suggestion;
        bool Suggest = true;
        TSyntaxResult Outcome = srNotDefined;
        // The element waiting for a match it started: the owner's node
        // count before it, where it or its round began, and the state then.
        bool First;
        bool Memo;
        bool Reuse;
        int Mark;
        int Start;
        unsigned Version;
        int Alternative;
        TMatchOutcome Reported;
        TNoTerminalNode* Node;
        // Remembering the element's match: the furthest point before it, the
        // state, effort and remark log when it began, its first round.
        TFurthest Outer;
        unsigned MemoVersion;
        int Effort;
        int RemarkMark;
        int RoundBase;
    };
    enum class TStep : std::uint8_t {
        Next, // the element matched
        Done, // the sequence's match ends with the outcome in the frame
        Call, // the element waits for the match in FCall
    };
    struct TCall {
        TNoTerminalNode* Owner;
        int Sequence;
        int Pos;
        int Rule;
    };
    // A round of a remembered repetition.
    struct TRound {
        int Start = 0;
        int Mark = 0;
        int Effort = 0;
        int RemarkMark = 0;
        TFurthest Furthest;
        bool Failed = false;
        // A round began here before: its rest is worth remembering.
        bool Seen = false;
        TMatchOutcome Outcome;
    };

    void LoadGrammar();
    void ProgramChanged() { FProgramStale = true; }
    void PrepareProgram();
    void PrepareRemarkTable();
    void UpdateInputView();
    void RestoreMainInput();
    void StateChanged();
    void CheckProcessingRemarks(const char* what) const;
    void CheckNotParsing(const char* what) const;
    [[noreturn]] void RaiseGrammarFault(const TGrammarElement& e, int rule) const;

    bool IsSuccess(TSyntaxResult r) const {
        return r == srCorrect || r == srOverFlow || (r == srIncomplete && FTargetPos > 0);
    }
    bool AtEnd(int& pos) {
        // Reading never starts before the text, whatever a handler did to it.
        if (pos < 1) [[unlikely]]
            pos = 1;
        return pos > FInputEnd && AtEndSlow(pos);
    }
    bool AtEndSlow(int& pos);
    void SkipRemarks(int& pos) {
        if (!FContinueOnRemarks && FComments.Version() == FRemarkTableVersion) {
            if (pos > FInputEnd || pos < 1) return;
            const char16_t c = FBuffer[pos - 1];
            if (c < 128 ? !FRemarkOpeners[c] : !FRemarkOpenerBeyondAscii) return;
        }
        SkipRemarksSlow(pos);
    }
    void SkipRemarksSlow(int& pos);
    // Hands a remark to the handler; false when the handler changed what the
    // matcher reads.
    bool DeliverRemark(int start, int final, int& pos);
    const TSyntaxComment* FindRemarkAt(int pos) const;
    void Undo(TNoTerminalNode* owner, int mark, int pos);
    bool MemoActive() const {
        return FMatchMemo && !FOnNewNode && !FOnRefuseNode && !FOnRefuseRemarks && !FCurrentInclude &&
               FSavedInputs.empty() && !FContinueOnRemarks;
    }

    // ---- the matcher (syntax_parser_match.cpp)
    void Match(TNoTerminalNode* owner, int sequence, int pos, int rule);
    [[noreturn]] void AbortParse(TParseLimit limit);
    void FinishParse(TParsingResults& results);
    void Enter(const TCall& call);
    void Leave(const TMatchFrame& f);
    TStep StartElement(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeElement(TMatchFrame& f, const TGrammarElement& e);
    TStep Mismatch(TMatchFrame& f, const TGrammarElement& e);
    TStep EndOfInput(TMatchFrame& f);
    bool Read(TMatchFrame& f, bool skipRemarks, char16_t& c, int& charPos);
    void TakeFailure(TMatchFrame& f, const TGrammarElement& e, const TMatchOutcome& failed);
    TStep MatchLiteral(TMatchFrame& f, const TGrammarElement& e);
    template <class Accept>
    TStep MatchCharIf(TMatchFrame& f, const TGrammarElement& e, bool skipRemarks, Accept accept);
    TStep MatchDigit(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchLetter(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchWordEnd(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchAnyChar(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchCustomLexeme(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchAcceptedChar(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchStringLiteral(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchBlank(TMatchFrame& f, const TGrammarElement& e);
    TStep MatchLineBlank(TMatchFrame& f, const TGrammarElement& e);
    TStep StartLiteralString(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeLiteralString(TMatchFrame& f, const TGrammarElement& e);
    TStep StartOptional(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeOptional(TMatchFrame& f, const TGrammarElement& e);
    TStep StartRepetition(TMatchFrame& f, const TGrammarElement& e);
    TStep StartRound(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeRepetition(TMatchFrame& f, const TGrammarElement& e);
    TStep ApplyRounds(TMatchFrame& f, const TGrammarElement& e, const TMemoEntry& m);
    TStep EndRepetition(TMatchFrame& f, const TGrammarElement& e, const TMemoEntry* tail);
    TStep StartAlternatives(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeAlternatives(TMatchFrame& f, const TGrammarElement& e);
    TStep StartReference(TMatchFrame& f, const TGrammarElement& e);
    TStep ResumeReference(TMatchFrame& f, const TGrammarElement& e);
    // Leaves the results and traces of the call's match where its first
    // character decides it, without making it: a failure, or the match of a
    // single character; false when it has to be made.
    bool SettleAtLead(const TCall& call);
    bool FailAtLead(const TCall& call, const TSequenceLead& lead);
    bool TakeAtLead(const TCall& call, const TSequenceLead& lead);
    bool QuietAt(int pos) const;
    TStep Call(TNoTerminalNode* owner, int sequence, int pos, int rule) {
        FCall = TCall{owner, sequence, pos, rule};
        return TStep::Call;
    }

    // ---- remembering matches (syntax_parser_memo.cpp)
    static std::uint64_t RuleKey(int rule, int pos) {
        return (std::uint64_t(std::uint32_t(rule)) << 32) | std::uint32_t(pos);
    }
    static std::uint64_t RoundsKey(int sequence, int pos) {
        return (std::uint64_t(std::uint32_t(sequence) | 0x80000000u) << 32) | std::uint32_t(pos);
    }
    void MergeFurthest(const TFurthest& furthest);
    // The results as the remembered match left them.
    void ReplayOutcome(const TMemoEntry& entry);
    // Hands the remarks of a remembered match out again, each once, in the
    // order they were last handed out; false when the handler changed what
    // the matcher reads.
    bool ReplayRemarks(int begin, int end);
    void Remember(std::uint64_t key, TMemoEntry entry);
    // Notes a successful match at the key; true when one was made there before.
    bool Seen(std::uint64_t key);
    // Whether the memo may hold something for the rule: most rules tried
    // at a position fail at once and are never remembered.
    bool RuleInMemo(int rule) const { return FRuleInMemo[std::size_t(rule)]; }
    void ClearMemo();
    // Remembers the rounds of a repetition that just ended, from each round
    // on, and merges their furthest points.
    void RememberRounds(TMatchFrame& f, const TGrammarElement& e, const TMemoEntry* tail);
    void AbandonRounds(TMatchFrame& f);
    // Puts remembered nodes where they are used: segments are spliced into
    // their lists and a node used in several places is copied.
    void SettleTree(TNoTerminalNode* root);

    bool FParsing = false;
    int FBranchCount = 0;
    TNoTerminalNode* FNode = nullptr;
    TNoTerminals FNoTerminals;
    QString FSyntax;
    QStringList FGrammar;
    QString FInput;
    QStringList FStrings;
    int FScanningInputPos = 0;
    bool FDisableBranching = false;
    QChar FStringDelimitter = QLatin1Char('\'');
    std::array<QString, 10> FCustomLexemes;
    int FCurrentInputPos = 0;
    int FCurrentMaxInputPos = 0;
    int FEndPos = 0;
    int FTargetPos = 0;
    TSyntaxComments FComments;
    TExtractRemarkEvent FOnExtractRemark;
    TNodeNotifyEvent FOnRefuseNode;
    TRefuseInputEvent FOnRefuseRemarks;
    bool FContinueOnRemarks = false;
    TIncludeInputEvent FOnIncludeInput;
    TSavedInputs FSavedInputs;
    TInclude* FCurrentInclude = nullptr;
    bool FProcessingRemarks = false;
    TIncludes FIncludes;
    int FLastRemarkFound = 0;
    TNodeNotifyEvent FOnNewNode;
    bool FAllowUnicodeIds = false;
    std::unique_ptr<TTempNodeList> FTempNodes;

    // The compiled grammar.
    TNodePool FPool;
    TGrammarProgram FProgram;
    bool FProgramStale = true;
    int FEmptySequence = 0;
    std::vector<TSequenceLead> FLeads;
    // Rules and repetition contents whose matches may be remembered, and
    // rules whose nodes may take remembered nodes (no character of theirs is
    // left to a handler that is given the node).
    std::vector<std::uint8_t> FMemoRule;
    std::vector<std::uint8_t> FMemoRounds;
    std::vector<std::uint8_t> FTakesMemoNodes;
    std::vector<std::uint8_t> FRuleInMemo;

    // The text being read: its characters and last readable position.
    const char16_t* FBuffer = u"";
    int FInputEnd = 0;
    // Characters that can open a remark (after ASCII upper-casing both ways).
    std::array<bool, 128> FRemarkOpeners{};
    bool FRemarkOpenerBeyondAscii = false;
    unsigned FRemarkTableVersion = ~0u;

    // The parse under way.
    TParsingResults* FResults = nullptr;
    std::vector<TMatchFrame> FFrames;
    int FDepth = 0;
    TCall FCall{};
    std::vector<TRound> FRounds;
    // Remarks handed out while matches may be remembered: start and final position.
    std::vector<std::pair<int, int>> FRemarkLog;
    std::vector<std::pair<int, int>> FReplay;

    // Bounds and memo.
    int FMaxNestingDepth = kDefaultMaxNestingDepth;
    int FMaxEffort = 0;
    int FEffortLimit = 0;
    bool FMatchMemo = true;
    bool FLeadFilter = true;
    TParseLimit FLimitReached = TParseLimit::None;
    TMatchMemoTable FMemo;
    TFurthest FFurthest;
    unsigned FStateVersion = 0;
};

// Converts a 0-based position in the text of the lines (each followed by a
// two-character line break) into a 1-based row and column.
void PosToRowCol(const QStringList& AStrings, int APos, int& ARow, int& ACol);

} // namespace kv
