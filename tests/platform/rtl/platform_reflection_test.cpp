// The platform classes describe themselves to scripts: a string list used
// only through its description, and a component made by its virtual
// constructor.

#include "platform/rtl/component.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// Invokes the first method of that name whose parameter count matches; argument types play no part
// in the choice. The arguments are taken by value, so whatever a method writes back to a var
// parameter is lost to the caller. If nothing matches, the failure is recorded, an empty Variant
// is returned and the test carries on.
Variant Call(TObject* obj, const char16_t* name, std::vector<Variant> args = {}) {
    std::vector<const TMethodInfo*> methods = GetMethods(obj->ClassType(), QStringView(name));
    for (const TMethodInfo* m : methods)
        if (m->ParameterCount() == static_cast<int>(args.size())) return m->Invoke(obj, args);
    ADD_FAILURE() << "no method " << QString::fromUtf16(name).toStdString();
    return Variant();
}

TEST(PlatformReflection, StringListThroughItsDescription) {
    // Created by its constructor, used only by name.
    std::vector<Variant> none;
    // The constructor returns the new object as an address in an integer Variant. LiveObject turns
    // that number into a pointer only if an object is registered there, and the unique_ptr then
    // owns it.
    std::unique_ptr<TObject> made(LiveObject(
        GetMethods(TStringList::StaticClass(), u"Create")[0]->InvokeOnClass(TStringList::StaticClass(), none).AsInt64()));
    ASSERT_NE(made, nullptr);
    TStringList& strings = *static_cast<TStringList*>(made.get());
    Call(&strings, u"Add", {QStringLiteral("b")});
    Call(&strings, u"Add", {QStringLiteral("a")});
    Call(&strings, u"AddPair", {QStringLiteral("k"), QStringLiteral("v")});
    const TClassReflection* r = GetReflection(TStringList::StaticClass());
    ASSERT_NE(r, nullptr);
    // Inherited members are found through the ancestor's description.
    EXPECT_EQ(Call(&strings, u"IndexOf", {QStringLiteral("A")}).AsInteger(), 1);
    const TIndexedPropertyInfo* items = GetReflection(TStrings::StaticClass())->Members().DefaultIndexedProperty();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Name(), QStringLiteral("Strings"));
    // The indexes are passed as a span, so the single index needs a named variable to point at.
    const Variant index(0);
    EXPECT_EQ(items->GetValue(&strings, std::span<const Variant>(&index, 1)).AsString(), QStringLiteral("b"));
    const TPropertyInfo* text = GetReflection(TStrings::StaticClass())->Members().FindProperty(u"Text");
    ASSERT_NE(text, nullptr);
    // Each line ends with CR LF, the last one included, and the pair is stored as one line, k=v.
    EXPECT_EQ(text->GetValue(&strings).AsString(), QStringLiteral("b\r\na\r\nk=v\r\n"));
    const TPropertyInfo* sorted = r->Members().FindProperty(u"Sorted");
    // Turning Sorted on reorders the lines already present from b, a, k=v to a, b, k=v, which is
    // why Find reports index 1 for b below.
    sorted->SetValue(&strings, true);
    EXPECT_EQ(strings.Strings(0), QStringLiteral("a"));
    // Find writes its var argument back.
    std::vector<Variant> args{QStringLiteral("b"), 0};
    // Invoked directly and not through Call, because the index comes back in args.
    EXPECT_TRUE(r->Members().FindMethod(u"Find")->Invoke(&strings, args).AsBoolean());
    EXPECT_EQ(args[1].AsInteger(), 1);
}

TEST(PlatformReflection, ComponentsAreMadeByTheirVirtualConstructor) {
    TComponent owner(nullptr);
    const TMethodInfo* create = GetReflection(TComponent::StaticClass())->Members().FindMethod(u"Create");
    ASSERT_NE(create, nullptr);
    // The owner travels as its address in an integer Variant, the same form in which the new
    // component comes back.
    std::vector<Variant> args{Variant::FromInt64(reinterpret_cast<std::intptr_t>(&owner))};
    Variant made = create->InvokeOnClass(TComponent::StaticClass(), args);
    auto* child = LiveObject(made.AsInt64());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(static_cast<TComponent*>(child)->Owner(), &owner);
    const TPropertyInfo* name = GetReflection(TComponent::StaticClass())->Members().FindProperty(u"Name");
    ASSERT_TRUE(name->IsPublished());
    name->SetValue(child, QStringLiteral("Child1"));
    // The lookup ignores case: Child1 is found as child1.
    EXPECT_EQ(owner.FindComponent(QStringLiteral("child1")), child);
}

} // namespace
