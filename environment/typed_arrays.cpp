/*
 * Registers the seven array classes for scripts and supplies their bad-index message. One template
 * describes them all, its lambdas forwarding to the storage the classes share.
 */
#include "environment/typed_arrays.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/dialogs.h"

namespace kv {

void ShowMissingItem(std::int32_t index) {
    ShowMessage(QStringLiteral("Item (%1) Not Exists").arg(index));
}

namespace {

// T must be the element type the class was declared with, or values would be converted on the way
// in and out.
template <class A, class T> void DescribeArray(TClassBuilder<A>& c) {
    c.template Constructor<>("Create");
    c.Method("Add", [](A& a, T xItem) { a.Add(xItem); }, {"xItem"});
    c.Method("Count", [](A& a) { return a.Count(); });
    c.Method("GetItem", [](A& a, std::int32_t xIndex) { return a.GetItem(xIndex); }, {"xIndex"});
    // Gives back NewValue even when the index is bad: with three items, index 3 stores nothing and
    // the result does not show it.
    c.Method("SetItem", [](A& a, std::int32_t xIndex, T NewValue) { return a.SetItem(xIndex, NewValue); },
             {"xIndex", "NewValue"});
    c.Method("RemoveAll", [](A& a) { return a.RemoveAll(); });
    c.Method("RemoveAt", [](A& a, std::int32_t xIndex) { return a.RemoveAt(xIndex); }, {"xIndex"});
}

} // namespace

KV_REFLECT(TKvArrayInteger) { DescribeArray<TKvArrayInteger, std::int32_t>(c); }
KV_REFLECT(TKvArrayString) { DescribeArray<TKvArrayString, QString>(c); }
KV_REFLECT(TKvArrayDouble) { DescribeArray<TKvArrayDouble, double>(c); }
KV_REFLECT(TKvArrayBoolean) { DescribeArray<TKvArrayBoolean, bool>(c); }
KV_REFLECT(TKvArraySingle) { DescribeArray<TKvArraySingle, float>(c); }
KV_REFLECT(TKvArrayWord) { DescribeArray<TKvArrayWord, std::uint16_t>(c); }
KV_REFLECT(TKvArrayExtended) { DescribeArray<TKvArrayExtended, double>(c); }

} // namespace kv
