#pragma once
// The compile-time stacks and labels a unit offers its front end.

#include "engine/instruction.h"
#include "engine/script_value.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace kv {

enum TStackType : std::uint8_t { stPendingOperators, stIdentifierList, stContext, stTempVariables };
constexpr int kStackTypeCount = 4;
QString StackTypeName(TStackType stack);

struct TStackElement {
    TStackElement* Previous = nullptr;
    TScriptValue Element;
    // -1 when the value pushed is Null, else the index of the element below
    // plus one (0 on an empty stack).
    int Index = 0;
};

// One compile-time stack: elements linked to the one below.
class TCompileStack {
public:
    void Push(const TScriptValue& value);
    // Null when empty; callers check Empty() first.
    TScriptValue Pop();
    const TStackElement* Top() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    bool Empty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TStackElement>> FItems;
};

// A pending reference to a label: the instruction whose vInteger gets the
// target, and the code line when the reference was made.
struct TAddress {
    int Address = 0;
    TSimplifiedCode* Code = nullptr;
};

struct TLabelSpec {
    QString Name;
    std::int64_t Address = -1; // code line it was defined at, -1 while undefined
    std::vector<TAddress> Refs;
};

// Labels in creation order, found by name ignoring case.
class TLabelList {
public:
    TLabelSpec* Find(const QString& name) const;
    TLabelSpec* Add(const QString& name);
    int Count() const { return static_cast<int>(FLabels.size()); }
    TLabelSpec* Items(int index) const { return FLabels[static_cast<std::size_t>(index)].get(); }
    void Clear();

private:
    std::vector<std::unique_ptr<TLabelSpec>> FLabels;
    QHash<QString, TLabelSpec*> FByName; // upper-cased names, first label of each name
};

} // namespace kv
