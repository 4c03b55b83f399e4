#pragma once
// Growable arrays of one element type for scripts, whose element access
// tests the index: a bad GetItem shows "Item (i) Not Exists" and answers
// the element type's default; SetItem and RemoveAt with a bad index change
// nothing. Seven classes, one per element type (extended is double here).

#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

// Shows the bad-index message (a modal message box).
void ShowMissingItem(std::int32_t index);

template <class T> class TKvArrayStorage {
public:
    void Add(const T& xItem) { xArray.push_back(xItem); }
    std::int32_t Count() const { return static_cast<std::int32_t>(xArray.size()); }
    T GetItem(std::int32_t xIndex) const {
        if (Valid(xIndex)) return xArray[static_cast<std::size_t>(xIndex)];
        ShowMissingItem(xIndex);
        return T{};
    }
    T SetItem(std::int32_t xIndex, const T& NewValue) {
        if (Valid(xIndex)) xArray[static_cast<std::size_t>(xIndex)] = NewValue;
        return NewValue;
    }
    bool RemoveAll() {
        xArray.clear();
        return true;
    }
    bool RemoveAt(std::int32_t xIndex) {
        if (!Valid(xIndex)) return false;
        xArray.erase(xArray.begin() + xIndex);
        return true;
    }

private:
    bool Valid(std::int32_t i) const { return i >= 0 && i < Count(); }
    std::vector<T> xArray;
};

#define KV_TYPED_ARRAY(Name, Element)                                                  \
    class Name : public TObject, public TKvArrayStorage<Element> {                     \
        KV_OBJECT(Name, TObject)                                                       \
    };

KV_TYPED_ARRAY(TKvArrayInteger, std::int32_t)
KV_TYPED_ARRAY(TKvArrayString, QString)
KV_TYPED_ARRAY(TKvArrayDouble, double)
KV_TYPED_ARRAY(TKvArrayBoolean, bool)
KV_TYPED_ARRAY(TKvArraySingle, float)
KV_TYPED_ARRAY(TKvArrayWord, std::uint16_t)
KV_TYPED_ARRAY(TKvArrayExtended, double)

#undef KV_TYPED_ARRAY

} // namespace kv
