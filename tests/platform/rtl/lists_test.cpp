/*
 * Runs the pointer list and the object list through their operations and checks the contents, the
 * error messages and who frees what. Pointer tests work on invented addresses; ownership tests
 * count destructor calls in gDestroyed, which is shared by the whole file, so each ownership phase
 * sets it to zero before it starts counting.
 */
#include "platform/rtl/lists.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {
int gDestroyed = 0;
class TTracked : public TObject {
    KV_OBJECT(TTracked, TObject)
public:
    explicit TTracked(int value = 0) : FValue(value) {}
    ~TTracked() override { ++gDestroyed; }
    int FValue;
};

// Turns a small number into a recognisable pointer value. These pointers are only compared, never
// dereferenced, so nothing has to exist at the address.
void* P(std::intptr_t n) { return reinterpret_cast<void*>(n); }
} // namespace

TEST(Lists, PointerListOperations) {
    TList list;
    for (int i = 1; i <= 4; ++i) list.Add(P(i));
    list.Insert(0, P(9));         // 9 1 2 3 4
    list.Move(0, 4);              // 1 2 3 4 9
    list.Exchange(0, 1);          // 2 1 3 4 9
    EXPECT_EQ(list.Remove(P(3)), 2); // 2 1 4 9
    EXPECT_EQ(list.Remove(P(3)), -1);
    list.Add(nullptr);
    list.Pack();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], P(2));
    EXPECT_EQ(list.Last(), P(9));
    // The difference can be narrowed to int because the values here are at most 9.
    list.Sort([](void* a, void* b) { return int(reinterpret_cast<std::intptr_t>(a) - reinterpret_cast<std::intptr_t>(b)); });
    EXPECT_EQ(list.List(), (std::vector<void*>{P(1), P(2), P(4), P(9)}));
    list.SetCount(6);
    EXPECT_EQ(list[5], nullptr);
}

TEST(Lists, BadIndexesRaise) {
    TList list;
    list.Add(P(1));
    struct Case {
        const char* what;
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {"Get", [&] { list.Get(1); }, "List index out of bounds (1)"},
        {"Get negative", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {"Delete", [&] { list.Delete(5); }, "List index out of bounds (5)"},
        {"Insert past the end", [&] { list.Insert(2, nullptr); }, "List index out of bounds (2)"},
        {"Move", [&] { list.Move(0, 3); }, "List index out of bounds (3)"},
        {"Exchange", [&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
        {"First of empty", [] { TList().First(); }, "List index out of bounds (0)"},
    };
    for (const Case& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QString(c.message)) << c.what;
        }
    }
    // The refused operations have left the list as it was, with its single element.
    EXPECT_EQ(list.Count(), 1);
}

TEST(Lists, ObjectListOwnership) {
    gDestroyed = 0;
    {
        TObjectList owning;
        auto* kept = new TTracked(1);
        owning.Add(new TTracked(0));
        owning.Add(kept);
        owning.Add(new TTracked(2));
        owning.Delete(0);
        EXPECT_EQ(gDestroyed, 1);
        EXPECT_EQ(owning.Extract(kept), kept); // leaves without being freed
        EXPECT_EQ(gDestroyed, 1);
        delete kept;
        EXPECT_EQ(owning.ItemAs<TTracked>(0)->FValue, 2);
        owning.Put(0, new TTracked(3)); // the replaced object is freed
        // Delete accounts for one, the explicit delete of kept for the second and Put for the
        // third.
        EXPECT_EQ(gDestroyed, 3);
    }
    EXPECT_EQ(gDestroyed, 4);

    gDestroyed = 0;
    // Both objects sit on the stack and outlive the list, and the count is read before their own
    // destructors run.
    TTracked a, b;
    {
        TObjectList borrowing(false);
        borrowing.Add(&a);
        borrowing.Add(&b);
        borrowing.Clear();
    }
    EXPECT_EQ(gDestroyed, 0);
}
