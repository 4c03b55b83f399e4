#include "platform/rtl/names.h"
#include "engine/syntax_parser.h"

#include <QHash>

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <climits>

namespace kv {

namespace {

// Thrown when a bound of the matcher is reached; caught by CheckLanguage,
// which ends the parse as a failed one.
struct TMatchAbort {};

// Stack kept free below the matcher's deepest frame for the handlers it calls
// and for unwinding.
constexpr std::uintptr_t kStackReserve = 1024 * 1024;

std::uintptr_t FrameAddress() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Lowest address of the calling thread's stack, 0 when unknown.
std::uintptr_t StackLow() {
    thread_local std::uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t(0);
        void* addr = nullptr;
        std::size_t size = 0;
        const bool ok = pthread_attr_getstack(&attr, &addr, &size) == 0;
        pthread_attr_destroy(&attr);
        return ok ? reinterpret_cast<std::uintptr_t>(addr) : std::uintptr_t(0);
    }();
    return low;
}

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

QString AsciiLowerString(const QString& s) {
    QString out = s;
    for (QChar& c : out) c = QChar(AsciiLower(c.unicode()));
    return out;
}


// The platform's text-to-lines split: CR LF, LF or CR end a line; a break at
// the very end adds no empty line.
QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype begin = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == kCR || c == kLF) {
            lines.push_back(text.mid(begin, i - begin));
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
    if (FNoTerminals && FNoTerminals->Parser()) FNoTerminals->Parser()->ProgramChanged();
}

void TNoTerminal::AssignNodeScanningEvents(TNodeScanProc AOnBeforeNodeScan, TNodeScanProc AOnAfterNodeScan) {
    FOnBeforeNodeScan = std::move(AOnBeforeNodeScan);
    FOnAfterNodeScan = std::move(AOnAfterNodeScan);
}

TNoTerminal* TNoTerminals::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)].get();
}

int TNoTerminals::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameName(FItems[std::size_t(i)]->FIdS, name)) return i;
    return -1;
}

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

TInclude* TIncludes::Add() {
    FItems.push_back(std::make_unique<TInclude>());
    return FItems.back().get();
}

// ---------------------------------------------------------------------------
// Parser: construction, properties

TsxSyntaxParser::TsxSyntaxParser() : FNoTerminals(this) {
    FNode = FPool.New(nullptr, 0);
    FComments.Add(QStringLiteral("{"), QStringLiteral("}"));
    UpdateInputView();
}

TsxSyntaxParser::~TsxSyntaxParser() = default;

void TsxSyntaxParser::CheckNotParsing(const char* what) const {
    if (FParsing) throw EParserError(QString::fromLatin1(what));
}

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
    if (FParsing) StateChanged();
}

void TsxSyntaxParser::SetInput(const QString& value) {
    CheckProcessingRemarks("SetInput");
    FInput = value;
    UpdateInputView();
    StateChanged();
}

void TsxSyntaxParser::LoadInput(const QString& text) {
    CheckNotParsing("Cannot change the input when parsing");
    FInput = text;
    UpdateInputView();
}

void TsxSyntaxParser::SetAllowUnicodeIds(bool value) {
    FAllowUnicodeIds = value;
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

void TsxSyntaxParser::SetContinueOnRemarks(bool value) {
    CheckProcessingRemarks("SetContinueOnRemarks");
    FContinueOnRemarks = value;
    StateChanged();
}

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
    FSavedInputs.push_back(TSavedInput{FCurrentInclude, FCurrentInputPos, FCurrentMaxInputPos, FInput});
    FCurrentInputPos = 1;
    FCurrentMaxInputPos = 0;
    if (TInclude* found = FIncludes.Find(AName)) {
        FCurrentInclude = found;
        FInput = found->InputBuffer();
    } else {
        TObject* info = nullptr;
        if (FOnIncludeInput) FOnIncludeInput(this, AName, FInput, info);
        TInclude* inc = FIncludes.Add();
        inc->SetName(AName);
        inc->SetInfoObject(info);
        inc->SetInputBuffer(FInput);
        FCurrentInclude = inc;
    }
    UpdateInputView();
    StateChanged();
}

void TsxSyntaxParser::Clear() {
    CheckNotParsing("Cannot clear parser when parsing");
    FPool.Release(FNode);
    FNode = FPool.New(nullptr, 0);
    FScanningInputPos = 0;
    RestoreMainInput();
    FSavedInputs.clear();
    FIncludes.Clear();
    FCurrentInclude = nullptr;
    FContinueOnRemarks = false;
    UpdateInputView();
}

// ---------------------------------------------------------------------------
// Grammar loading

void TsxSyntaxParser::LoadGrammar() {
    FNoTerminals.Clear();
    for (const QString& line : FGrammar) {
        TNoTerminal* rule = FNoTerminals.Add();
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
    for (int i = FNoTerminals.Count() - 1; i >= 0; --i)
        byName.insert(AsciiLowerString(FNoTerminals.Items(i)->FIdS), i);
    auto indexOf = [&](const QString& name) { return byName.value(AsciiLowerString(name), -1); };

    // The double-quote state runs on from rule to rule.
    bool quoted = false;
    for (int i = 0; i < FNoTerminals.Count(); ++i) {
        TNoTerminal* rule = FNoTerminals.Items(i);
        const QString& text = rule->FSyntaxText;
        QString out;
        out.reserve(text.size());
        bool inReference = false;
        QString name;
        for (QChar c : text) {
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
        rule->FSyntax = out;
    }
    FSyntax = FNoTerminals.Count() > 0 ? FNoTerminals.Items(0)->FSyntax : QString();
    ProgramChanged();
}

void TsxSyntaxParser::PrepareProgram() {
    const int count = FNoTerminals.Count();
    if (FProgramStale) {
        FProgram.Clear();
        for (int i = 0; i < count; ++i) {
            TNoTerminal* rule = FNoTerminals.Items(i);
            rule->FSequence = FProgram.Compile(rule->FSyntax, count);
        }
        FEmptySequence = FProgram.Compile(QStringView(), count);
        FProgramStale = false;
    }

    // A rule's failed match may be remembered when it is marked context-free
    // or when no rule it reaches has an accept handler (nothing else but the
    // input decides its outcome).
    std::vector<std::vector<int>> referrers(static_cast<std::size_t>(count));
    std::vector<int> refs;
    for (int i = 0; i < count; ++i) {
        refs.clear();
        FProgram.CollectReferences(FNoTerminals.Items(i)->FSequence, refs);
        for (int target : refs) referrers[std::size_t(target)].push_back(i);
    }
    std::vector<std::uint8_t> reachesHandler(std::size_t(count), 0);
    std::vector<int> work;
    for (int i = 0; i < count; ++i) {
        const TNoTerminal* rule = FNoTerminals.Items(i);
        if (rule->FOnAcceptNode || rule->FOnAcceptCharacter) work.push_back(i);
    }
    while (!work.empty()) {
        const int target = work.back();
        work.pop_back();
        for (int from : referrers[std::size_t(target)]) {
            if (!reachesHandler[std::size_t(from)]) {
                reachesHandler[std::size_t(from)] = 1;
                work.push_back(from);
            }
        }
    }
    FMemoRule.assign(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        FMemoRule[std::size_t(i)] = FNoTerminals.Items(i)->FContextFree || !reachesHandler[std::size_t(i)];

    PrepareRemarkTable();
}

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
    FRemarkTableVersion = FComments.Version();
}

void TsxSyntaxParser::UpdateInputView() {
    FBuffer = FInput.isEmpty() ? u"" : reinterpret_cast<const char16_t*>(FInput.constData());
    const int size = int(FInput.size());
    FInputEnd = FCurrentInclude ? size : std::min(FEndPos, size);
}

void TsxSyntaxParser::RestoreMainInput() {
    // A parse that failed inside an included input leaves that text current;
    // the unit's own text comes back.
    if (!FSavedInputs.empty()) {
        FInput = FSavedInputs.front().FSavedInputBuffer;
        FSavedInputs.clear();
        FCurrentInclude = nullptr;
    }
}

void TsxSyntaxParser::StateChanged() {
    // Remembered failures may no longer hold, and matches under way must
    // not be remembered.
    ++FStateVersion;
    FMemo.Clear();
}

// ---------------------------------------------------------------------------
// Failure memo

const TsxSyntaxParser::TMemoEntry* TsxSyntaxParser::TFailureMemo::Find(std::uint64_t key) const {
    if (FCount == 0) return nullptr;
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const TSlot& slot = FSlots[i];
        if (slot.Generation != FGeneration) return nullptr;
        if (slot.Key == key) return &slot.Entry;
    }
}

void TsxSyntaxParser::TFailureMemo::Insert(std::uint64_t key, const TMemoEntry& entry) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        TSlot& slot = FSlots[i];
        if (slot.Generation != FGeneration) {
            slot = TSlot{key, FGeneration, entry};
            ++FCount;
            return;
        }
        if (slot.Key == key) {
            slot.Entry = entry;
            return;
        }
    }
}

void TsxSyntaxParser::TFailureMemo::Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    const unsigned oldGeneration = FGeneration;
    const std::size_t size = std::max<std::size_t>(1024, old.size() * 2);
    FSlots.assign(size, TSlot{});
    FShift = 64 - std::countr_zero(size);
    FCount = 0;
    ++FGeneration;
    for (const TSlot& slot : old)
        if (slot.Generation == oldGeneration) Insert(slot.Key, slot.Entry);
}

// ---------------------------------------------------------------------------
// Matching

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

    FDepth = 0;
    {
        const std::uintptr_t low = StackLow();
        const std::uintptr_t here = FrameAddress();
        if (low && here > low) {
            FStackFloor = low + std::min(kStackReserve, (here - low) / 4);
        } else {
            // Without stack bounds, assume a small thread stack.
            FStackFloor = here > 256 * 1024 ? here - 256 * 1024 : 0;
        }
    }
    FLimitReached = TParseLimit::None;
    FMemo.Clear();
    FFurthest = TFurthest{};
    FLastRemarkFound = 0;
    FEffortLimit = FMaxEffort > 0 ? FMaxEffort
                                  : int(std::clamp<long long>(2000LL * (FEndPos + 1), 1000000LL, INT_MAX - 1));
    UpdateInputView();

    struct TDone {
        TsxSyntaxParser* Parser;
        TParsingResults& Results;
        ~TDone() {
            Parser->FParsing = false;
            Parser->FNode->FInputFinalPos = Results.InputPos - 1;
            Parser->FMemo.Clear();
        }
    } done{this, results};

    FParsing = true;
    const int start = FNoTerminals.Count() > 0 ? FNoTerminals.Items(0)->FSequence : FEmptySequence;
    try {
        MatchSyntax(FNode, start, 1, 0, results);
    } catch (const TMatchAbort&) {
        // A bound was reached: the parse fails where it had got to.
        FNode->FNodes.Clear();
        results.Result = srIncorrect;
        results.InputPos = results.MaxInputPos;
    }
    return results;
}

void TsxSyntaxParser::RaiseGrammarFault(const TGrammarElement& e, int rule) const {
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

bool TsxSyntaxParser::AtEndSlow(int& pos, TParsingResults& results) {
    while (pos > FInputEnd) {
        if (FSavedInputs.empty()) return true;
        TSavedInput saved = std::move(FSavedInputs.back());
        FSavedInputs.pop_back();
        FCurrentInclude = saved.FSavedInclude;
        pos = saved.FSavedInputPosition;
        results.MaxInputPos = saved.FSavedMaxInputPosition;
        FInput = saved.FSavedInputBuffer;
        UpdateInputView();
        StateChanged();
        SkipRemarks(pos, results);
    }
    return false;
}

const TSyntaxComment* TsxSyntaxParser::FindRemarkAt(int pos) const {
    if (pos < 1 || pos > FInputEnd) return nullptr;
    for (int i = 0; i < FComments.Count(); ++i) {
        const TSyntaxComment* c = FComments.Items(i);
        const QString& open = c->OpenString();
        const int len = int(open.size());
        if (pos + len - 1 > FInputEnd) continue;
        const QString& prior = c->PriorDelims();
        if (!prior.isEmpty() && pos != 1 && !prior.contains(QChar(FBuffer[pos - 2]))) continue;
        bool match = true;
        for (int k = 0; k < len && match; ++k)
            match = AsciiUpper(FBuffer[pos - 1 + k]) == AsciiUpper(open[k].unicode());
        if (match) return c;
    }
    return nullptr;
}

void TsxSyntaxParser::SkipRemarksSlow(int& pos, TParsingResults& results) {
    if (FComments.Version() != FRemarkTableVersion) PrepareRemarkTable();
    bool again;
    do {
        again = false;
        const TSyntaxComment* remark = FindRemarkAt(pos);
        if (!remark) {
            if (FContinueOnRemarks && pos <= FInputEnd) ++pos;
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
        pos = found ? found + closeLen : FInputEnd + 1;
        if (!FOnExtractRemark) continue;

        struct TProcessing {
            bool& Flag;
            ~TProcessing() { Flag = false; }
        } processing{FProcessingRemarks};
        FProcessingRemarks = true;
        FCurrentInputPos = pos;
        FCurrentMaxInputPos = results.MaxInputPos;
        FLastRemarkFound = pos - 1;
        const unsigned version = FStateVersion;
        FOnExtractRemark(this, start, pos - 1);
        if (FCurrentInputPos != pos || FCurrentMaxInputPos != results.MaxInputPos) StateChanged();
        pos = FCurrentInputPos;
        results.MaxInputPos = FCurrentMaxInputPos;
        FProcessingRemarks = false;
        // Remarks are skipped again after the handler, unless nothing moved
        // (a remark that consumes nothing would be found for ever).
        again = pos != start || version != FStateVersion;
    } while (again || (FContinueOnRemarks && pos <= FInputEnd));
}

void TsxSyntaxParser::Undo(TNoTerminalNode* owner, int mark, int pos) {
    if (FLastRemarkFound > pos) {
        if (FOnRefuseRemarks) FOnRefuseRemarks(FCurrentInclude, pos);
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
        items.pop_back();
        FPool.Release(node);
    }
}

bool TsxSyntaxParser::MatchSyntax(TNoTerminalNode* owner, int sequence, int pos, int rule,
                                  TParsingResults& results) {
    if (++FBranchCount > FEffortLimit) {
        FLimitReached = TParseLimit::Effort;
        throw TMatchAbort();
    }
    if (FDepth >= FMaxNestingDepth || FrameAddress() < FStackFloor) {
        FLimitReached = TParseLimit::NestingDepth;
        throw TMatchAbort();
    }
    struct TDepth {
        int& Depth;
        explicit TDepth(int& d) : Depth(d) { ++Depth; }
        ~TDepth() { --Depth; }
    } depth(FDepth);

    SkipRemarks(pos, results);
    const TGrammarSequence& seq = FProgram.Sequence(sequence);
    const TGrammarElement* elements = FProgram.Elements(seq);
    TSyntaxResult outcome = srNotDefined;
    int syntaxPos = 1;
    QChar suggestion;
    bool suggest = true;
    int currentRule = rule;
    int index = 0;
    char16_t c = 0;
    int charPos = 0;

    // Reads one character for a consuming element; false at the end of input.
    auto read = [&](bool skipRemarks) {
        if (AtEnd(pos, results)) return false;
        charPos = pos;
        c = FBuffer[pos - 1];
        ++pos;
        if (skipRemarks) SkipRemarks(pos, results);
        return true;
    };

    for (;;) {
        if (index == seq.Count) {
            syntaxPos = seq.TextLength + 1;
            outcome = AtEnd(pos, results) ? srCorrect : srOverFlow;
            break;
        }
        const TGrammarElement& e = elements[index];
        syntaxPos = e.End;
        bool matched = false;
        switch (e.Kind) {
        case TGrammarElementKind::Literal:
            if (!read(true)) {
                outcome = srIncomplete;
                if (suggest) suggestion = QChar(e.Written);
                goto done;
            }
            matched = AsciiUpper(c) == e.Char;
            if (matched) suggest = true;
            break;
        case TGrammarElementKind::Digit:
            if (!read(true)) {
                outcome = srIncomplete;
                goto done;
            }
            matched = c >= u'0' && c <= u'9';
            if (matched) suggest = true;
            break;
        case TGrammarElementKind::Letter:
            if (!read(true)) {
                outcome = srIncomplete;
                goto done;
            }
            {
                const char16_t u = AsciiUpper(c);
                matched = u == u'_' || (u >= u'A' && u <= u'Z') || (FAllowUnicodeIds && QChar(c).isLetter());
            }
            if (matched) suggest = true;
            break;
        case TGrammarElementKind::WordEnd:
            if (!read(true)) {
                outcome = srIncomplete;
                goto done;
            }
            if (c <= 32) {
                matched = true;
                suggest = true;
            } else if (c == u'(' || c == u';') {
                // Left in the input for what follows.
                matched = true;
                pos = charPos;
            }
            break;
        case TGrammarElementKind::AnyChar:
            if (!read(true)) {
                outcome = srIncomplete;
                goto done;
            }
            matched = true;
            suggest = false;
            break;
        case TGrammarElementKind::CustomLexeme:
            if (!read(false)) {
                outcome = srIncomplete;
                goto done;
            }
            matched = FCustomLexemes[e.Char].contains(QChar(c));
            if (matched) suggest = true;
            break;
        case TGrammarElementKind::AcceptedChar: {
            if (!read(false)) {
                outcome = srIncomplete;
                goto done;
            }
            const TNoTerminal* nt = FNoTerminals.Find(rule);
            matched = nt && nt->FOnAcceptCharacter && nt->FOnAcceptCharacter(owner, charPos);
            if (matched) suggest = true;
            break;
        }
        case TGrammarElementKind::StringLiteral: {
            const char16_t delimiter = FStringDelimitter.unicode();
            if (!read(false)) {
                outcome = srIncomplete;
                suggestion = QChar();
                goto done;
            }
            if (c != delimiter) break;
            for (;;) {
                if (!read(false)) {
                    outcome = srIncomplete;
                    suggestion = QChar();
                    goto done;
                }
                if (c != delimiter) continue;
                // A doubled delimiter stands for one.
                if (pos <= FInputEnd && FBuffer[pos - 1] == delimiter) {
                    ++pos;
                    continue;
                }
                break;
            }
            ++index;
            continue;
        }
        case TGrammarElementKind::Blank:
            while (!AtEnd(pos, results) && FBuffer[pos - 1] <= 32) {
                ++pos;
                SkipRemarks(pos, results);
            }
            suggest = false;
            ++index;
            continue;
        case TGrammarElementKind::LineBreakBlank:
        case TGrammarElementKind::SameLineBlank: {
            const bool sameLine = e.Kind == TGrammarElementKind::SameLineBlank;
            const int start = pos;
            if (AtEnd(pos, results)) {
                outcome = srIncomplete;
                goto done;
            }
            c = FBuffer[pos - 1];
            bool lineBreak = c == kCR || c == kLF;
            bool ok = c <= 32 && !(sameLine && lineBreak);
            if (ok) {
                ++pos;
                while (!AtEnd(pos, results) && (c = FBuffer[pos - 1]) <= 32) {
                    if (c == kCR || c == kLF) {
                        if (sameLine) {
                            ok = false;
                            break;
                        }
                        lineBreak = true;
                    }
                    ++pos;
                    SkipRemarks(pos, results);
                }
            }
            if (ok && (sameLine || lineBreak)) {
                suggest = false;
                ++index;
                continue;
            }
            outcome = srIncorrect;
            pos = start - 1;
            syntaxPos = e.End - 1;
            goto done;
        }
        case TGrammarElementKind::LiteralString:
            MatchSyntax(owner, e.Arg, pos, rule, results);
            FLastRemarkFound = 0;
            if (IsSuccess(results.Result)) {
                pos = results.InputPos;
                suggest = true;
                ++index;
                continue;
            }
            outcome = results.Result;
            pos = results.InputPos;
            syntaxPos = e.Start + results.SyntaxPos;
            if (suggest) suggestion = results.Suggestion;
            goto done;
        case TGrammarElementKind::Optional: {
            const int mark = owner->FNodes.Count();
            MatchSyntax(owner, e.Arg, pos, rule, results);
            if (IsSuccess(results.Result)) {
                pos = results.InputPos;
                FLastRemarkFound = 0;
                suggest = true;
            } else {
                Undo(owner, mark, pos);
                suggest = false;
            }
            ++index;
            continue;
        }
        case TGrammarElementKind::Repetition: {
            bool first = true;
            for (;;) {
                const int mark = owner->FNodes.Count();
                const int roundStart = pos;
                const unsigned roundVersion = FStateVersion;
                MatchSyntax(owner, e.Arg, pos, rule, results);
                if (IsSuccess(results.Result)) {
                    pos = results.InputPos;
                    FLastRemarkFound = 0;
                    if (first) {
                        suggest = false;
                        first = false;
                    }
                    // A round that consumed nothing would repeat for ever (the
                    // same position in another input is progress).
                    if (pos == roundStart && roundVersion == FStateVersion) break;
                    if (FTargetPos > 0 && AtEnd(pos, results)) break;
                    continue;
                }
                const TSyntaxResult failed = results.Result;
                const int failedPos = results.InputPos;
                const int failedSyntaxPos = results.SyntaxPos;
                const QChar failedSuggestion = results.Suggestion;
                Undo(owner, mark, pos);
                if (first) {
                    outcome = failed;
                    pos = failedPos;
                    syntaxPos = e.Start + failedSyntaxPos;
                    if (suggest) suggestion = failedSuggestion;
                    goto done;
                }
                break;
            }
            ++index;
            continue;
        }
        case TGrammarElementKind::Alternatives: {
            const int groupStart = pos;
            TSyntaxResult reported = srNotDefined;
            QChar reportedSuggestion;
            int reportedSyntaxPos = 0;
            int reportedPos = 0;
            bool won = false;
            for (int a = 0; a < e.Count; ++a) {
                const int mark = owner->FNodes.Count();
                MatchSyntax(owner, FProgram.Alternative(e.Arg + a), pos, rule, results);
                if (IsSuccess(results.Result)) {
                    pos = results.InputPos;
                    FLastRemarkFound = 0;
                    suggest = true;
                    won = true;
                    break;
                }
                const TSyntaxResult failed = results.Result;
                const int failedPos = results.InputPos;
                const int failedSyntaxPos = results.SyntaxPos;
                const QChar failedSuggestion = results.Suggestion;
                Undo(owner, mark, pos);
                if (a == 0) {
                    reported = failed;
                    reportedSuggestion = failedSuggestion;
                    reportedSyntaxPos = failedSyntaxPos;
                    reportedPos = failedPos;
                } else if (failed != reported || failed == srIncorrect) {
                    reported = srIncorrect;
                    reportedSuggestion = QChar();
                    reportedSyntaxPos = 0;
                    if (failedPos != reportedPos) reportedPos = groupStart;
                } else if (failedSuggestion != reportedSuggestion) {
                    reportedSuggestion = QChar();
                }
            }
            if (won) {
                ++index;
                continue;
            }
            outcome = reported;
            pos = reportedPos;
            syntaxPos = e.Start + reportedSyntaxPos;
            if (suggest) suggestion = reportedSuggestion;
            goto done;
        }
        case TGrammarElementKind::Reference: {
            const int target = e.Arg;
            TNoTerminal* nt = FNoTerminals.Find(target);
            const bool memo = FMemoRule[std::size_t(target)] && MemoActive();
            const std::uint64_t key = (std::uint64_t(std::uint32_t(target)) << 32) | std::uint32_t(pos);
            if (memo) {
                if (const TMemoEntry* hit = FMemo.Find(key)) {
                    // The same failure as before, with the same traces in the
                    // results; the node it made and dropped is not made again.
                    const TMemoEntry& m = *hit;
                    ++FBranchCount;
                    if (m.Furthest.Pos > results.MaxInputPos) {
                        results.MaxInputPos = m.Furthest.Pos;
                        results.NoTerminalIndex = m.Furthest.Rule;
                        results.LastResult = m.Furthest.Result;
                    }
                    if (m.Furthest.Pos > FFurthest.Pos) FFurthest = m.Furthest;
                    results.Result = m.Result;
                    results.InputPos = m.InputPos;
                    results.SyntaxPos = m.SyntaxPos;
                    results.Suggestion = m.Suggestion;
                    if (FLastRemarkFound > pos) FLastRemarkFound = 0;
                    currentRule = target;
                    outcome = m.Result;
                    pos = m.InputPos;
                    syntaxPos = e.Start;
                    if (suggest) suggestion = m.Suggestion;
                    goto done;
                }
            }
            const int mark = owner->FNodes.Count();
            TNoTerminalNode* node = FPool.New(this, target);
            node->FInputInitialPos = pos;
            node->FInclude = FCurrentInclude;
            node->FOwnerNodes = &owner->FNodes;
            owner->FNodes.FItems.push_back(node);
            if (FOnNewNode) FOnNewNode(node);

            TFurthest outer;
            unsigned version = 0;
            int effort = 0;
            if (memo) {
                outer = FFurthest;
                FFurthest = TFurthest{};
                version = FStateVersion;
                effort = FBranchCount;
            }
            MatchSyntax(node, nt->FSequence, pos, target, results);
            bool ok = IsSuccess(results.Result);
            if (memo) {
                const TFurthest inner = FFurthest;
                if (!ok && version == FStateVersion && FBranchCount - effort >= kMemoMinEffort)
                    FMemo.Insert(key, TMemoEntry{results.Result, results.Suggestion, results.InputPos,
                                                 results.SyntaxPos, inner});
                FFurthest = inner.Pos > outer.Pos ? inner : outer;
            }
            node->SetInputFinalPos(results.InputPos - 1);
            if (ok && nt->FOnAcceptNode && !nt->FOnAcceptNode(node)) {
                results.Result = srIncorrect;
                ok = false;
            }
            if (ok) {
                pos = results.InputPos;
                FLastRemarkFound = 0;
                suggest = true;
                ++index;
                continue;
            }
            const TSyntaxResult failed = results.Result;
            const int failedPos = results.InputPos;
            const QChar failedSuggestion = results.Suggestion;
            Undo(owner, mark, pos);
            currentRule = target;
            outcome = failed;
            pos = failedPos;
            syntaxPos = e.Start;
            if (suggest) suggestion = failedSuggestion;
            goto done;
        }
        case TGrammarElementKind::GrammarFault: RaiseGrammarFault(e, rule);
        }
        // Single-character elements end here.
        if (matched) {
            ++index;
            continue;
        }
        outcome = srIncorrect;
        --pos;
        syntaxPos = e.End - 1;
        goto done;
    }

done:
    results.Result = outcome;
    results.InputPos = pos;
    results.SyntaxPos = syntaxPos;
    results.Suggestion = suggestion;
    if (outcome != srCorrect) {
        if (pos > results.MaxInputPos) {
            results.NoTerminalIndex = currentRule;
            results.MaxInputPos = pos;
            results.LastResult = outcome;
        }
        if (pos > FFurthest.Pos) FFurthest = TFurthest{pos, currentRule, outcome};
    }
    return outcome == srCorrect;
}

// ---------------------------------------------------------------------------

void PosToRowCol(const QStringList& AStrings, int APos, int& ARow, int& ACol) {
    long long total = 0;
    for (const QString& line : AStrings) total += line.size() + 2;
    ARow = 1;
    ACol = 1;
    if (APos >= total) {
        ARow = int(AStrings.size()) + 1;
        return;
    }
    long long start = 0;
    for (int i = 0; i < AStrings.size(); ++i) {
        const int len = int(AStrings[i].size());
        if (start <= APos && APos <= start + len + 1) {
            ARow = i + 1;
            ACol = std::min(int(APos - start + 1), len);
            return;
        }
        start += len + 2;
    }
}

} // namespace kv
