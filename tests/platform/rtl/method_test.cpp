#include "platform/rtl/method.h"

#include "platform/rtl/object.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
struct Counter {
    int FHits = 0;
    TObject* FLast = nullptr;
    void Handle(TObject* sender) {
        ++FHits;
        FLast = sender;
    }
    int Twice(int x) const { return 2 * x + FHits; }
};

int gFreeHits = 0;
void FreeHandler(TObject*) { ++gFreeHits; }
} // namespace

TEST(Method, BindingFiringAndIdentity) {
    Counter a, b;
    TObject sender;
    TNotifyEvent ea = TNotifyEvent::Bind<&Counter::Handle>(&a);
    ASSERT_TRUE(ea.Assigned());
    ea(&sender);
    EXPECT_EQ(a.FHits, 1);
    EXPECT_EQ(a.FLast, &sender);

    // Same member and object: the same method; another object: not.
    EXPECT_TRUE(ea == TNotifyEvent::Bind<&Counter::Handle>(&a));
    EXPECT_FALSE(ea == TNotifyEvent::Bind<&Counter::Handle>(&b));
    EXPECT_TRUE(SameMethod(ea.Method(), TNotifyEvent::Bind<&Counter::Handle>(&a).Method()));
    EXPECT_TRUE(IsMethodAssigned(ea.Method()));

    // Through the generic form and back.
    TNotifyEvent back = TNotifyEvent::FromMethod(ea.Method());
    back(nullptr);
    EXPECT_EQ(a.FHits, 2);

    Event<int(int)> twice = Event<int(int)>::Bind<&Counter::Twice>(&a);
    EXPECT_EQ(twice(5), 12);
}

TEST(Method, FunctionsLambdasAndEmptyEvents) {
    gFreeHits = 0;
    TNotifyEvent plain = &FreeHandler;
    plain(nullptr);
    EXPECT_EQ(gFreeHits, 1);
    // A plain function has code but no object: assigned as an event, not as
    // a method reference that needs both parts.
    EXPECT_TRUE(plain.Assigned());

    TNotifyEvent lambda = [](TObject*) { gFreeHits += 10; };
    lambda(nullptr);
    EXPECT_EQ(gFreeHits, 11);

    int captured = 0;
    auto add = [&captured](int n) { captured += n; };
    auto e = Event<void(int)>::Callable(&add);
    e(3);
    e(4);
    EXPECT_EQ(captured, 7);

    TNotifyEvent empty;
    EXPECT_FALSE(empty.Assigned());
    EXPECT_FALSE(IsMethodAssigned(empty.Method()));
    empty(nullptr); // does nothing
    EXPECT_EQ(Event<int()>()(), 0);
    plain = nullptr;
    EXPECT_FALSE(plain.Assigned());
}
