/*
 * Keeps a parse tree as positions into the input text, not copies of it, with nodes drawn from a
 * reference-counting pool. Lists take nodes from the pool and give up a reference when they drop
 * them, so a shared subtree goes only with its last holder. Token text is cut on demand from the
 * include the node began in, else from the parser's input. Rewriting a node edits the parser's
 * input and shifts other nodes by the change in length.
 */
#include "engine/parse_tree.h"

#include "engine/syntax_parser.h"
#include "platform/rtl/strings.h"

#include <algorithm>

namespace kv {

namespace {
const QString& EmptyText() {
    static const QString empty;
    return empty;
}
} // namespace

// ---------------------------------------------------------------------------
// Node lists

TNoTerminalNode* TNoTerminalNodes::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)];
}

TNoTerminalNode* TNoTerminalNodes::Add(int ANoTerminalIndex) {
    TNoTerminalNode* node = FNode->FPool->New(FNode->FsxSyntaxParser, ANoTerminalIndex);
    // New leaves the owner nil; without this link relative positions would be taken as absolute.
    node->FOwnerNodes = this;
    FItems.push_back(node);
    return node;
}

int TNoTerminalNodes::IndexOf(int ANoTerminalIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)]->FNoTerminalIndex == ANoTerminalIndex) return i;
    return -1;
}

TNoTerminalNode* TNoTerminalNodes::FindByNoTerminalName(const QString& AName) const {
    const TsxSyntaxParser* parser = FNode ? FNode->FsxSyntaxParser : nullptr;
    if (!parser) return nullptr;
    const int rule = parser->NoTerminals().IndexOfName(AName);
    if (rule < 0) return nullptr;
    const int i = IndexOf(rule);
    return i < 0 ? nullptr : FItems[std::size_t(i)];
}

void TNoTerminalNodes::Delete(int index) {
    TNoTerminalNode* node = Items(index);
    // Erased before the release, since the node may go back to the pool and be handed out again.
    FItems.erase(FItems.begin() + index);
    FNode->FPool->Release(node);
}

void TNoTerminalNodes::Clear() {
    for (TNoTerminalNode* node : FItems) FNode->FPool->Release(node);
    FItems.clear();
}

// ---------------------------------------------------------------------------
// Nodes

TNoTerminalNode::TNoTerminalNode(TNodePool* pool) : FPool(pool) { FNodes.FNode = this; }

TNoTerminal* TNoTerminalNode::NoTerminal() const {
    return FsxSyntaxParser ? FsxSyntaxParser->NoTerminals().Find(FNoTerminalIndex) : nullptr;
}

// The include is recorded with the start because SetInputFinalPos compares against it, so the
// start must be set first.
void TNoTerminalNode::SetInputInitialPos(int value) {
    FInputInitialPos = value;
    FInclude = FsxSyntaxParser ? FsxSyntaxParser->CurrentInclude() : nullptr;
}

void TNoTerminalNode::SetInputFinalPos(int value) {
    if (FsxSyntaxParser && FsxSyntaxParser->CurrentInclude() != FInclude)
        throw EParserError(
            QStringLiteral("Invalid included input buffer. Each nodes must begin and end on the same input buffer"));
    FInputFinalPos = value;
}

int TNoTerminalNode::InitialPos() const {
    const TNoTerminalNode* parent = ParentNode();
    // With a parent starting at 10, a node at 14 has relative position 5 (14 - 10 + 1), and
    // SetInitialPos(5) gives 14 back.
    return parent ? FInputInitialPos - parent->FInputInitialPos + 1 : FInputInitialPos;
}

void TNoTerminalNode::SetInitialPos(int value) {
    const TNoTerminalNode* parent = ParentNode();
    SetInputInitialPos(parent ? value + parent->FInputInitialPos - 1 : value);
}

int TNoTerminalNode::FinalPos() const {
    const TNoTerminalNode* parent = ParentNode();
    return parent ? FInputFinalPos - parent->FInputInitialPos + 1 : FInputFinalPos;
}

void TNoTerminalNode::SetFinalPos(int value) {
    const TNoTerminalNode* parent = ParentNode();
    SetInputFinalPos(parent ? value + parent->FInputInitialPos - 1 : value);
}

const QString& TNoTerminalNode::Buffer() const {
    if (FInclude) return FInclude->InputBuffer();
    return FsxSyntaxParser ? FsxSyntaxParser->Input() : EmptyText();
}

QString TNoTerminalNode::InputToken() const {
    const QString& buffer = Buffer();
    // A fresh node has -1 at both ends, giving first 1 and last -1, hence an empty text. Positions
    // count from 1 and include the last, while mid counts from 0.
    const int first = std::max(FInputInitialPos, 1);
    const int last = std::min(FInputFinalPos, int(buffer.size()));
    if (last < first) return QString();
    return buffer.mid(first - 1, last - first + 1);
}

QString TNoTerminalNode::StrToken() const {
    return StrTokenView().toString();
}

QStringView TNoTerminalNode::StrTokenView() const {
    const QString& buffer = Buffer();
    const int first = std::max(FInputInitialPos, 1);
    const int last = std::min(FInputFinalPos, int(buffer.size()));
    if (last < first) return QStringView();
    const QStringView token = QStringView(buffer).mid(first - 1, last - first + 1);
    if (!FsxSyntaxParser) return token;
    const TsxSyntaxParser& parser = *FsxSyntaxParser;
    const TSyntaxComments& comments = parser.Comments();
    const int count = comments.Count();
    // The parser's table of the characters that open remarks passes over
    // most of the token at a glance, while it is up to date.
    const bool table = comments.Version() == parser.FRemarkTableVersion;
    const qsizetype n = token.size();
    for (qsizetype k = 0; k < n; ++k) {
        // A character that opens no comment is skipped without trying the list; those beyond ASCII
        // share one flag. With an outdated table the list is tried at each position.
        if (table) {
            const char16_t c = token[k].unicode();
            if (c < 128 ? !parser.FRemarkOpeners[c] : !parser.FRemarkOpenerBeyondAscii) continue;
        }
        for (int i = 0; i < count; ++i) {
            const TSyntaxComment* c = comments.Items(i);
            const QString& open = c->OpenString();
            if (k + open.size() > n) continue;
            const QString& prior = c->PriorDelims();
            // An opener that needs a prior delimiter also counts at the token's start. With opener
            // REM and a blank as its only delimiter, "x rem y" is cut to "x ", while "xrem y"
            // stays whole.
            if (!prior.isEmpty() && k > 0 && !prior.contains(token[k - 1])) continue;
            bool match = true;
            for (qsizetype j = 0; j < open.size() && match; ++j)
                match = AsciiUpper(token[k + j].unicode()) == AsciiUpper(open[j].unicode());
            if (match) return token.left(k);
        }
    }
    return token;
}

QChar TNoTerminalNode::InputChar(int index) const {
    const QString& buffer = Buffer();
    const int p = FInputInitialPos + index - 1;
    if (index < 1 || p > FInputFinalPos || p < 1 || p > buffer.size()) return QChar();
    return buffer[p - 1];
}

void TNoTerminalNode::ChangeNodeString(const QString& ANewString) {
    // The children describe text about to be replaced. Releasing them first also clears the freed
    // ones from the pool's temporary list, so the shifting below does not meet them there.
    FNodes.Clear();
    TsxSyntaxParser* parser = FsxSyntaxParser;
    if (!parser) return;
    QString& input = parser->FInput;
    const int first = std::clamp(FInputInitialPos, 1, int(input.size()) + 1);
    const int oldFinal = FInputFinalPos;
    // Replacing positions 5 to 7 by five characters gives length 3 and d = 2, so the node ends at
    // 9. An end before the start gives length 0, a plain insertion.
    const int length = std::clamp(oldFinal - first + 1, 0, int(input.size()) - first + 1);
    input.replace(first - 1, length, ANewString);
    parser->UpdateInputView();
    const int d = int(ANewString.size()) - length;
    if (d != 0) {
        auto shift = [&](TNoTerminalNode* m) {
            if (m == this) return;
            if (m->FInputInitialPos >= oldFinal) {
                m->FInputInitialPos += d;
                m->FInputFinalPos += d;
            } else if (m->FInputFinalPos >= oldFinal) {
                m->FInputFinalPos += d;
            }
        };
        // While a temporary list is set, its nodes are shifted in place of the whole tree; entries
        // of freed nodes are nil.
        if (TTempNodeList* temp = parser->TempNodes()) {
            for (TNoTerminalNode* m : *temp)
                if (m) shift(m);
        } else {
            std::vector<TNoTerminalNode*> stack{parser->Node()};
            while (!stack.empty()) {
                TNoTerminalNode* m = stack.back();
                stack.pop_back();
                shift(m);
                for (TNoTerminalNode* child : m->FNodes.FItems) stack.push_back(child);
            }
        }
    }
    FInputFinalPos += d;
}

// ---------------------------------------------------------------------------
// Pool

TNodePool::~TNodePool() = default;

TNoTerminalNode* TNodePool::New(TsxSyntaxParser* parser, int ANoTerminalIndex) {
    TNoTerminalNode* node;
    if (!FFree.empty()) {
        node = FFree.back();
        FFree.pop_back();
    } else {
        node = &FNodes.emplace_back(this);
    }
    // A reused node still carries old values, so they are reset here; its child list was already
    // emptied by Release. The one reference belongs to the caller.
    node->FNoTerminalIndex = ANoTerminalIndex;
    node->FInputInitialPos = -1;
    node->FInputFinalPos = -1;
    node->FsxSyntaxParser = parser;
    node->FInclude = nullptr;
    node->FOwnerNodes = nullptr;
    node->FTempIndex = -1;
    node->FRefs = 1;
    node->FShared = false;
    node->FSegment = false;
    return node;
}

TNoTerminalNode* TNodePool::Copy(const TNoTerminalNode* node) {
    TNoTerminalNode* copy = New(node->FsxSyntaxParser, node->FNoTerminalIndex);
    copy->FInputInitialPos = node->FInputInitialPos;
    copy->FInputFinalPos = node->FInputFinalPos;
    copy->FInclude = node->FInclude;
    copy->FShared = node->FShared;
    copy->FSegment = node->FSegment;
    copy->FNodes.FItems = node->FNodes.FItems;
    // Each child now stands in one more list and needs a reference for it, or releasing one list
    // would free it under the other. The child's FOwnerNodes still names its earlier list.
    for (TNoTerminalNode* child : copy->FNodes.FItems) AddRef(child);
    return copy;
}

void TNodePool::Release(TNoTerminalNode* node) {
    if (!node) return;
    // Without recursion: a tree can be as deep as the matcher nested.
    FReleaseStack.push_back(node);
    while (!FReleaseStack.empty()) {
        TNoTerminalNode* n = FReleaseStack.back();
        FReleaseStack.pop_back();
        // While other holders remain, the node keeps its children and their references.
        if (--n->FRefs > 0) continue;
        for (TNoTerminalNode* child : n->FNodes.FItems) FReleaseStack.push_back(child);
        n->FNodes.FItems.clear();
        // The stored index may be out of date, so the entry is cleared only when it lies within
        // the list and still names this node.
        if (n->FTempIndex >= 0 && FTempNodes && std::size_t(n->FTempIndex) < FTempNodes->size() &&
            (*FTempNodes)[std::size_t(n->FTempIndex)] == n)
            (*FTempNodes)[std::size_t(n->FTempIndex)] = nullptr;
        n->FTempIndex = -1;
        n->FOwnerNodes = nullptr;
        n->FsxSyntaxParser = nullptr;
        FFree.push_back(n);
    }
}

void TNodePool::Trim() {
    // Equal sizes mean that every node made is on the free list. With one still in use, clearing
    // the store would leave its holders with dangling pointers.
    if (FFree.size() != FNodes.size()) return;
    FFree = {};
    FReleaseStack = {};
    FNodes.clear();
}

} // namespace kv
