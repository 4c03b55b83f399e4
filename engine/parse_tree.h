#pragma once
// The tree that a successful match leaves: one node for each rule reference
// that matched, nested as the references were. Code generation walks it
// afterwards; the text rewriter and position lookups use it too.
//
// Nodes come from a pool owned by the parser: matching creates and drops
// many of them, and a dropped node goes back to the pool (its child list
// keeps its capacity) instead of to the heap.

#include "engine/stable_store.h"

#include <QString>

#include <vector>

namespace kv {

class TsxSyntaxParser;
class TNoTerminal;
class TInclude;
class TNoTerminalNode;
class TNodePool;

// Nodes gathered for a rewrite; holds no ownership. A node that is freed
// meanwhile leaves a nil entry.
using TTempNodeList = std::vector<TNoTerminalNode*>;

class TNoTerminalNodes {
public:
    // The node that owns this list.
    TNoTerminalNode* Node() const { return FNode; }
    int Count() const { return int(FItems.size()); }
    // Raises EListError for an index out of range.
    TNoTerminalNode* Items(int index) const;
    TNoTerminalNode* GetItem(int index) const { return Items(index); }
    TNoTerminalNode* operator[](int index) const { return Items(index); }

    // Appends a node with the owner's parser and the given rule.
    TNoTerminalNode* Add(int ANoTerminalIndex);
    // Index of the first child of that rule, -1 when none.
    int IndexOf(int ANoTerminalIndex) const;
    // The first child of the rule with that name (ASCII case ignored); nil
    // when no rule has the name or no child comes from it.
    TNoTerminalNode* FindByNoTerminalName(const QString& AName) const;
    // Frees a child with its subtree.
    void Delete(int index);
    // Frees every child.
    void Clear();

    std::vector<TNoTerminalNode*>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TNoTerminalNode*>::const_iterator end() const { return FItems.end(); }

private:
    friend class TNoTerminalNode;
    friend class TNodePool;
    friend class TsxSyntaxParser;

    TNoTerminalNode* FNode = nullptr;
    std::vector<TNoTerminalNode*> FItems;
};

class TNoTerminalNode {
public:
    // Nodes are made by the parser's pool; use TNoTerminalNodes::Add.
    explicit TNoTerminalNode(TNodePool* pool);
    TNoTerminalNode(const TNoTerminalNode&) = delete;
    TNoTerminalNode& operator=(const TNoTerminalNode&) = delete;

    int NoTerminalIndex() const { return FNoTerminalIndex; }
    void SetNoTerminalIndex(int value) { FNoTerminalIndex = value; }
    // The rule that produced the node; nil without parser or for an unknown number.
    TNoTerminal* NoTerminal() const;

    TNoTerminalNodes& Nodes() { return FNodes; }
    const TNoTerminalNodes& Nodes() const { return FNodes; }
    int Count() const { return FNodes.Count(); }
    TNoTerminalNode* Items(int index) const { return FNodes.Items(index); }

    // The list that holds this node; nil for the root.
    TNoTerminalNodes* OwnerNodes() const { return FOwnerNodes; }
    TNoTerminalNode* ParentNode() const { return FOwnerNodes ? FOwnerNodes->FNode : nullptr; }
    TsxSyntaxParser* sxSyntaxParser() const { return FsxSyntaxParser; }
    TInclude* Include() const { return FInclude; }

    // Absolute positions (1-based) in the node's input.
    int InputInitialPos() const { return FInputInitialPos; }
    // Also takes the parser's current include as the node's include.
    void SetInputInitialPos(int value);
    int InputFinalPos() const { return FInputFinalPos; }
    // Raises EParserError when the parser reads another input than the one
    // the node began in.
    void SetInputFinalPos(int value);

    // Positions relative to the parent's first position; absolute for the root.
    int InitialPos() const;
    void SetInitialPos(int value);
    int FinalPos() const;
    void SetFinalPos(int value);

    int TokenLenght() const { return FInputFinalPos - FInputInitialPos + 1; }
    void SetTokenLenght(int value) { SetInputFinalPos(FInputInitialPos + value - 1); }

    // The text the node covers, comments included.
    QString InputToken() const;
    // InputToken cut before the first comment opening inside it.
    QString StrToken() const;
    // The same text without a copy; it lasts while the input is unchanged.
    QStringView StrTokenView() const;
    // Character i of the token, from 1; a null character outside it.
    QChar InputChar(int index) const;

    // Replaces the node's text in the parser's input by the given text, drops
    // the children and moves the other nodes after it.
    void ChangeNodeString(const QString& ANewString);

private:
    friend class TNodePool;
    friend class TNoTerminalNodes;
    friend class TsxSyntaxParser;

    const QString& Buffer() const;

    int FNoTerminalIndex = 0;
    int FInputInitialPos = -1;
    int FInputFinalPos = -1;
    TNoTerminalNodes FNodes;
    TsxSyntaxParser* FsxSyntaxParser = nullptr;
    TInclude* FInclude = nullptr;
    TNoTerminalNodes* FOwnerNodes = nullptr;
    TNodePool* FPool;
    // Entry in the parser's temporary node list, -1 when not in it.
    int FTempIndex = -1;
    // While a parse runs, a node can stand in several lists at once: the
    // matcher reuses the nodes of matches it remembered. Lists and the
    // matcher's memo hold references; the node goes when the last does.
    int FRefs = 1;
    // The node's list holds, directly or deeper down, nodes the matcher
    // reused; their places are settled when the parse ends.
    bool FShared = false;
    // Not a node of the tree but a run of nodes a remembered repetition
    // made, standing in a list for all of them until the parse ends.
    bool FSegment = false;
};

// Storage of nodes: stable addresses, reuse of freed nodes.
class TNodePool {
public:
    TNodePool() = default;
    TNodePool(const TNodePool&) = delete;
    TNodePool& operator=(const TNodePool&) = delete;
    ~TNodePool();

    TNoTerminalNode* New(TsxSyntaxParser* parser, int ANoTerminalIndex);
    // Drops one reference to the node; the last frees it and drops its
    // references to its children. The caller has taken it out of its owner
    // list already.
    void Release(TNoTerminalNode* node);
    static void AddRef(TNoTerminalNode* node) { ++node->FRefs; }
    // A new node like the given one, whose list refers to the same children.
    TNoTerminalNode* Copy(const TNoTerminalNode* node);

    // Gives the storage back to the heap once every node is free.
    void Trim();

    // The temporary list whose entries are cleared when their node is freed.
    void SetTempNodes(TTempNodeList* list) { FTempNodes = list; }

private:
    TStableStore<TNoTerminalNode> FNodes;
    std::vector<TNoTerminalNode*> FFree;
    std::vector<TNoTerminalNode*> FReleaseStack;
    TTempNodeList* FTempNodes = nullptr;
};

} // namespace kv
