/*
 * Checks the register that maps class names to classes: lookup that ignores case, ancestors
 * entered along with a class, refusal of a second class under a taken name, and removal. The steps
 * form one sequence over shared state, and the first expectation holds only while TRegLeaf is
 * still unregistered. A missing name gives null from GetClass but throws EClassNotFound from
 * FindClass.
 */
#include "platform/rtl/class_list.h"

#include "platform/rtl/component.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
class TRegBase : public TComponent {
    KV_OBJECT(TRegBase, TComponent)
public:
    using TComponent::TComponent;
};
class TRegLeaf : public TRegBase {
    KV_OBJECT(TRegLeaf, TRegBase)
public:
    using TRegBase::TRegBase;
};
namespace other {
// Another class under a name already taken.
class TRegLeaf : public TComponent {
    KV_OBJECT(TRegLeaf, TComponent)
public:
    using TComponent::TComponent;
};
} // namespace other
class TPlain : public TObject {
    KV_OBJECT(TPlain, TObject)
};
} // namespace

TEST(ClassList, RegisterFindAndCreate) {
    EXPECT_EQ(GetClass("TRegLeaf"), nullptr);
    RegisterClasses({TRegLeaf::StaticClass(), TPlain::StaticClass()});
    RegisterClass(TRegLeaf::StaticClass()); // again: nothing happens

    EXPECT_EQ(FindClass("tregleaf"), TRegLeaf::StaticClass());
    // Ancestors up to TPersistent come along; TObject does not.
    EXPECT_EQ(GetClass("TRegBase"), TRegBase::StaticClass());
    EXPECT_EQ(GetClass("TComponent"), TComponent::StaticClass());
    EXPECT_EQ(GetClass("TPersistent"), TPersistent::StaticClass());
    EXPECT_EQ(GetClass("TObject"), nullptr);
    EXPECT_EQ(GetClass("TPlain"), TPlain::StaticClass());

    TComponent owner(nullptr);
    TComponent* made = CreateComponent(FindClass("TREGLEAF"), &owner);
    EXPECT_TRUE(made->Is<TRegLeaf>());

    try {
        // Both classes report the name TRegLeaf, so the refusal depends on comparing the classes
        // themselves; the repeated registration above had the same name and passed silently.
        RegisterClass(other::TRegLeaf::StaticClass());
        ADD_FAILURE() << "a second class under one name";
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Message(), QString("A class named TRegLeaf already exists"));
    }
    try {
        FindClass("TNowhere");
        ADD_FAILURE() << "found a class that is not there";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QString("Class TNowhere not found"));
    }

    // Removing a class leaves its ancestors registered, so TRegBase needs a removal of its own.
    UnRegisterClass(TRegLeaf::StaticClass());
    EXPECT_EQ(GetClass("TRegLeaf"), nullptr);
    EXPECT_EQ(GetClass("TRegBase"), TRegBase::StaticClass());
    UnRegisterClass(TRegBase::StaticClass());
    UnRegisterClass(TPlain::StaticClass());
}
