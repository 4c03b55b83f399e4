// The second pass over the tree of a parse: scanning with the rules' handlers,
// position lookup and rewriting the text from the nodes.

#include "engine/syntax_parser.h"

namespace kv {

bool TsxSyntaxParser::ScanSyntaxTree() {
    ScanNode(FNode);
    return true;
}

void TsxSyntaxParser::ScanNode(TNoTerminalNode* ANode) {
    FDisableBranching = false;
    const TNoTerminal* rule = ANode->NoTerminal();
    if (rule && rule->FOnBeforeNodeScan) {
        FScanningInputPos = ANode->InputInitialPos();
        rule->FOnBeforeNodeScan(ANode);
    }
    if (!FDisableBranching) {
        // Handlers may change the tree; the count is read again each step.
        const std::vector<TNoTerminalNode*>& children = ANode->FNodes.FItems;
        if (rule && rule->FReverseScanning) {
            for (int i = int(children.size()) - 1; i >= 0; --i) {
                if (i >= int(children.size())) continue;
                ScanNode(children[std::size_t(i)]);
            }
        } else {
            for (std::size_t i = 0; i < children.size(); ++i) ScanNode(children[i]);
        }
    }
    if (rule && rule->FOnAfterNodeScan) {
        FScanningInputPos = ANode->InputFinalPos();
        rule->FOnAfterNodeScan(ANode);
    }
}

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
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }

    // Each node after its children.
    struct TVisit {
        static void Run(TNoTerminalNode* node) {
            for (std::size_t i = 0; i < node->FNodes.FItems.size(); ++i) Run(node->FNodes.FItems[i]);
            const TNoTerminal* rule = node->NoTerminal();
            if (rule && rule->OnNodeStringChange()) node->ChangeNodeString(rule->OnNodeStringChange()(node));
        }
    };
    TVisit::Run(FNode);
    return FInput;
}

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
