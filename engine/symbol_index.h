#pragma once
// Finds the items of a symbol list (variables, routines) by name, ignoring
// the case of ASCII letters, in constant time: units may declare tens of
// thousands of names, and every declaration and every use looks one up.
//
// Items get their names after they join their list, so the index takes in
// the items added since the last lookup and stops at an item that has no
// name yet; the items after it are searched one by one until it has one.

#include "platform/rtl/names.h"
#include "platform/rtl/reflection_names.h"

#include <QString>

namespace kv {

class TsxSymbolIndex {
public:
    // The position of the first (or, with lastWins, the last) item of that
    // name among `count` items; NameAt(position) gives an item's name.
    template <class NameAt> int Find(const QString& name, int count, bool lastWins, NameAt&& nameAt) {
        if (count < kLinearBelow) return Scan(name, 0, count, lastWins, -1, nameAt);
        while (FIndexed < count) {
            const QString& itemName = nameAt(FIndexed);
            if (itemName.isEmpty()) break;
            if (!FDuplicates && FNames.Find(itemName, nameAt) >= 0) FDuplicates = true;
            FNames.Insert(itemName, FIndexed, lastWins, nameAt);
            ++FIndexed;
        }
        return Scan(name, FIndexed, count, lastWins, FNames.Find(name, nameAt), nameAt);
    }

    // An item renamed in place is found by its new name from now on. When
    // names were shared, another item may now be the one its old name finds:
    // the index is made anew.
    template <class NameAt> void Renamed(int position, bool lastWins, NameAt&& nameAt) {
        if (position >= FIndexed) return;
        if (FDuplicates)
            Clear();
        else if (!nameAt(position).isEmpty())
            FNames.Insert(nameAt(position), position, lastWins, nameAt);
    }

    void Clear() {
        FNames.Clear();
        FIndexed = 0;
        FDuplicates = false;
    }

private:
    // Short lists are searched one by one.
    static constexpr int kLinearBelow = 16;

    template <class NameAt>
    static int Scan(const QString& name, int from, int count, bool lastWins, int found, NameAt&& nameAt) {
        for (int i = from; i < count; ++i) {
            if (!SameName(nameAt(i), name)) continue;
            if (!lastWins) return found >= 0 ? found : i;
            found = i;
        }
        return found;
    }

    TNameIndex FNames;
    int FIndexed = 0;
    // Some name was given to more than one item.
    bool FDuplicates = false;
};

} // namespace kv
