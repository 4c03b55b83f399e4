// The second pass over the tree of a parse: scanning with the rules' handlers,
// position lookup and rewriting the text from the nodes.

#include "engine/syntax_parser.h"

namespace kv {

// Needs a root in FNode, which ScanNode uses without a test. The result is true on every return.
bool TsxSyntaxParser::ScanSyntaxTree() {
    ScanNode(FNode);
    return true;
}

void TsxSyntaxParser::ScanNode(TNoTerminalNode* ANode) {
    // Without recursion: a tree can be as deep as the matcher nested.
    struct TVisit {
        TNoTerminalNode* Node;
        const TNoTerminal* Rule;
        // The next child to scan, from the back for rules scanned in reverse.
        int Next;
        bool Children;
        bool Reverse;
    };
    std::vector<TVisit> stack;
    auto enter = [&](TNoTerminalNode* node) {
        // Cleared before each node's handler and copied into Children right after it, so a handler
        // that sets the flag skips the children of its own node only. The handler after the node
        // still runs.
        FDisableBranching = false;
        const TNoTerminal* rule = node->NoTerminal();
        if (rule && rule->FOnBeforeNodeScan) {
            FScanningInputPos = node->InputInitialPos();
            rule->FOnBeforeNodeScan(node);
        }
        const bool reverse = rule && rule->FReverseScanning;
        // The child count is taken after the first handler, which may have changed the list.
        stack.push_back(
            {node, rule, reverse ? int(node->FNodes.FItems.size()) - 1 : 0, !FDisableBranching, reverse});
    };
    enter(ANode);
    while (!stack.empty()) {
        TVisit& v = stack.back();
        if (v.Children) {
            // Handlers may change the tree; the count is read again each step.
            const std::vector<TNoTerminalNode*>& children = v.Node->FNodes.FItems;
            // If handlers shortened the list, Next is brought back into range: with Next 4 and two
            // children left it becomes 1, with none left -1.
            if (v.Reverse) {
                while (v.Next >= int(children.size())) --v.Next;
                if (v.Next >= 0) {
                    // Next must move before enter, whose push_back can reallocate the stack and
                    // leave v dangling.
                    TNoTerminalNode* child = children[std::size_t(v.Next--)];
                    enter(child);
                    continue;
                }
            } else if (v.Next < int(children.size())) {
                TNoTerminalNode* child = children[std::size_t(v.Next++)];
                enter(child);
                continue;
            }
        }
        // Copied out because pop_back destroys what v refers to.
        TNoTerminalNode* node = v.Node;
        const TNoTerminal* rule = v.Rule;
        stack.pop_back();
        if (rule && rule->FOnAfterNodeScan) {
            FScanningInputPos = node->InputFinalPos();
            rule->FOnAfterNodeScan(node);
        }
    }
}

// Descends from the root to the deepest node that holds the position. Both ends of a range count,
// so where two children share a position the earlier one wins; a position in no child belongs to
// the parent.
TNoTerminalNode* TsxSyntaxParser::FindNodeByPosition(int APos) const {
    TNoTerminalNode* node = FNode;
    if (!(node->InputInitialPos() <= APos && APos <= node->InputFinalPos()))
        throw EParserError(QStringLiteral(u"Tentativa de acessar uma posição inexistente no fonte"));
    for (;;) {
        TNoTerminalNode* inner = nullptr;
        for (TNoTerminalNode* child : node->Nodes()) {
            if (child->InputInitialPos() <= APos && APos <= child->InputFinalPos()) {
                inner = child;
                break;
            }
        }
        if (!inner) return node;
        node = inner;
    }
}

QString TsxSyntaxParser::RebuildFromNodes() {
    FTempNodes = std::make_unique<TTempNodeList>();
    FPool.SetTempNodes(FTempNodes.get());
    // The destructor also runs when a handler throws. Indexes are reset while the list still
    // exists, and the pool lets go of the list before it is freed; entries may be null by then.
    struct TRelease {
        TsxSyntaxParser* Parser;
        ~TRelease() {
            for (TNoTerminalNode* node : *Parser->FTempNodes)
                if (node) node->FTempIndex = -1;
            Parser->FPool.SetTempNodes(nullptr);
            Parser->FTempNodes.reset();
        }
    } release{this};

    // Every node, each before its children.
    std::vector<TNoTerminalNode*> stack{FNode};
    while (!stack.empty()) {
        TNoTerminalNode* node = stack.back();
        stack.pop_back();
        node->FTempIndex = int(FTempNodes->size());
        FTempNodes->push_back(node);
        const auto& children = node->FNodes.FItems;
        // Pushed from last to first so that the first child is popped first and the list follows
        // the order of the tree.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }

    // Each node after its children (the child lists are read again each step).
    std::vector<std::pair<TNoTerminalNode*, std::size_t>> visit{{FNode, 0}};
    while (!visit.empty()) {
        TNoTerminalNode* node = visit.back().first;
        const std::size_t next = visit.back().second;
        if (next < node->FNodes.FItems.size()) {
            // Advanced before push_back, which may move the entry. An index is kept, not an
            // iterator, because handlers may change the child list.
            ++visit.back().second;
            visit.push_back({node->FNodes.FItems[next], 0});
            continue;
        }
        visit.pop_back();
        const TNoTerminal* rule = node->NoTerminal();
        if (rule && rule->OnNodeStringChange()) node->ChangeNodeString(rule->OnNodeStringChange()(node));
    }
    return FInput;
}

// APos is 1-based. Text that runs past the input does not match: with input "abc", "cd" at 3 fails
// at position 4. An empty s matches at every position, even outside the input.
bool TsxSyntaxParser::TestInputString(int APos, const QString& s, bool ACaseSensitive) const {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype p = APos + i;
        if (p < 1 || p > FInput.size()) return false;
        const QChar a = FInput[p - 1];
        const QChar b = s[i];
        if (ACaseSensitive ? a != b : a.toLower() != b.toLower()) return false;
    }
    return true;
}

} // namespace kv
