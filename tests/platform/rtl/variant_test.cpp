/*
 * Checks how Variant stores, copies and converts values. A table drives CastTo over many kinds,
 * with SameCast comparing results. The other tests cover arrays, references and assignment, and
 * share one theme: copies may share a body, but a store through one of them must not show in the
 * others. Arrays of plain values start with a packed body that turns into separate values when an
 * element needs it, and the tests repeat their checks in both forms.
 */
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Variant, SizeAndStringSharing) {
    EXPECT_LE(sizeof(Variant), 32u);
    Variant a(QStringLiteral("hello world, a text long enough to live on the heap"));
    Variant b = a;
    // Equal pointers show that the copy shares the characters. constData is used because reading
    // through it does not make a QString detach.
    EXPECT_EQ(a.RawString().constData(), b.RawString().constData());
}

namespace {

// One conversion. With Error set the cast must raise that class and Expected is ignored; a null
// Message leaves the text unchecked.
struct CastCase {
    const char* Name;
    Variant Value;
    TVarType Target;
    Variant Expected;       // when no error is expected
    TClass Error = nullptr; // the exception class expected instead
    const char* Message = nullptr;
};

// Requires the same kind, then compares floating kinds as numbers and UInt64 by its raw value. The
// rest go through their text, so an expected value must be of a kind that AsString can show.
bool SameCast(const Variant& x, const Variant& y) {
    if (x.VType() != y.VType()) return false;
    if (x.VType() == varDouble || x.VType() == varSingle) return x.AsDouble() == y.AsDouble();
    if (x.VType() == varUInt64) return x.RawUInt64() == y.RawUInt64();
    return x.AsString() == y.AsString();
}

} // namespace

TEST(Variant, CastTable) {
    const Variant none;
    // Two kinds of failure are told apart: range is for a number that does not fit the target,
    // cast for a value that has no number at all. Thus "256" to Byte raises the first and "x" the
    // second.
    const TClass range = ERangeError::StaticClass();
    const TClass cast = EVariantTypeCastError::StaticClass();
    // Halves round to the even neighbour whatever the source: text "12.5" gives 12, double 2.5
    // gives 2, and currency 25000 and 35000 (2.5 and 3.5) give 2 and 4. 3000000000 fits a longword
    // but lies above 2147483647, so the cast to Integer fails.
    const CastCase cases[] = {
        {"integer text", "12", varInteger, 12},
        {"hex text", "$FF", varInteger, 255},
        {"float text rounds half even", "12.5", varInteger, 12},
        {"text that is no number", "abc", varInteger, none, cast,
         "Could not convert variant of type (UnicodeString) into type (Integer)"},
        {"Null has no integer", Variant::Null(), varInteger, none, cast,
         "Could not convert variant of type (Null) into type (Integer)"},
        {"Empty is 0", Variant(), varInteger, 0},
        {"True is -1", true, varInteger, -1},
        {"longword beyond Integer", Variant::FromLongWord(3000000000u), varInteger, none, range},
        {"currency rounds exactly", Variant::FromCurrencyScaled(25000), varInteger, 2},
        {"currency 3.5", Variant::FromCurrencyScaled(35000), varInteger, 4},
        {"double 2.5 to Int64", 2.5, varInt64, Variant::FromInt64(2)},
        {"double beyond Int64", 1e300, varInt64, none, range},
        {"NaN to Int64", std::nan(""), varInt64, none, range},
        {"negative to UInt64", -1, varUInt64, none, range},
        {"UInt64 max text", "18446744073709551615", varUInt64, Variant::FromUInt64(18446744073709551615ull)},
        {"Int64 text to byte out of range", "256", varByte, none, range},
        {"bad text to byte names the byte", "x", varByte, none, cast,
         "Could not convert variant of type (UnicodeString) into type (Byte)"},
        {"double beyond single", 1e39, varSingle, none, EOverflow::StaticClass()},
        {"text True", "True", varBoolean, true},
        {"text 0", "0", varBoolean, false},
        {"text yes", "yes", varBoolean, none, cast},
        {"int to text", 5, varUString, "5"},
        {"double to text", 1.5, varUString, "1.5"},
        {"Boolean to text", false, varUString, "False"},
        {"currency to text", Variant::FromCurrencyScaled(12500), varUString, "1.25"},
        {"Null to text", Variant::Null(), varUString, none, cast},
        {"double to currency", 1.5, varCurrency, Variant::FromCurrencyScaled(15000)},
        {"array to double", Variant::ArrayOf({1}), varDouble, none, cast},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Variant r = c.Value.CastTo(c.Target);
            if (c.Error)
                ADD_FAILURE() << "no exception, got " << r.AsString().toStdString();
            else
                EXPECT_TRUE(SameCast(r, c.Expected)) << r.AsString().toStdString();
        } catch (const Exception& e) {
            if (!c.Error) {
                ADD_FAILURE() << "raised " << e.ClassName().toStdString() << ": "
                              << e.Message().toStdString();
                // Skips the checks below, which would go through the null Error pointer.
                continue;
            }
            EXPECT_EQ(e.ClassName().toStdString(), c.Error->ClassName().toStdString());
            if (c.Message) {
                EXPECT_EQ(e.Message().toStdString(), c.Message);
            }
        }
    }
}

TEST(Variant, ArrayCopyBehavesAsDeepCopy) {
    Variant inner = Variant::ArrayOf({1, 2});
    // From here the nested array is reachable from both inner and outer, and after the next line
    // from copy as well.
    Variant outer = Variant::ArrayOf({inner, "x"});
    Variant copy = outer;
    copy.ArrayPut(1, "changed");
    int zero = 0, one = 1;
    // ArrayElement takes a pointer to the indexes and their count, and gives the element's own
    // place. Writing through it has to separate the outer body and then the nested one, or the 20
    // would show up in outer and inner too.
    copy.ArrayElement(&zero, 1).ArrayPut(&one, 1, 20); // the nested array, through the copy
    EXPECT_EQ(outer.ArrayGet(1).AsString(), "x");
    EXPECT_EQ(outer.ArrayGet(0).ArrayGet(1).AsInteger(), 2);
    EXPECT_EQ(inner.ArrayGet(1).AsInteger(), 2);
    EXPECT_EQ(copy.ArrayGet(0).ArrayGet(1).AsInteger(), 20);

    // Bounds are given as low and high pairs: rows 1 to 2 and columns 0 to 2, six elements in all.
    Variant grid = Variant::CreateArray({{1, 2}, {0, 2}}, varInteger);
    const int at[] = {2, 1};
    grid.ArrayPut(at, 2, "7"); // typed arrays cast what they store
    EXPECT_EQ(grid.ArrayGet(at, 2).VType(), varInteger);
    // Index {2, 1} lies one full row of 3 plus 1 further on: (2 - 1) * 3 + (1 - 0) = 4.
    EXPECT_EQ(grid.ArrayItems()[4].AsInteger(), 7); // first dimension slowest
    // 3 is above the first dimension's upper bound of 2, so reading must throw.
    const int outside[] = {3, 0};
    EXPECT_THROW(grid.ArrayGet(outside, 2), EVariantBadIndexError);
    EXPECT_THROW(Variant::CreateArray({{0, 1}}, varDispatch), EVariantTypeCastError);
}

// Arrays of plain values keep a packed body; every kind and payload comes
// back as it was stored, before and after the body turns into values.
TEST(Variant, PackedArrayKeepsEveryPlainValue) {
    // Chosen to strain a packed body: Empty beside Null, False beside 0, an Int64 too wide for 32
    // bits, negative zero, and a UInt64 with all bits set.
    const std::vector<Variant> values = {
        Variant(),           Variant::Null(),        Variant(true),
        Variant(false),      Variant(1),             Variant(0),
        Variant(-1),         Variant::FromInt64(std::int64_t(1) << 40),
        Variant(2.5),        Variant(-0.0),          Variant::FromByte(255),
        Variant::FromCurrencyScaled(15000), Variant::FromUInt64(~std::uint64_t(0)),
    };
    // No element type is given, so the elements may be of different kinds. The lower bound is 1,
    // hence the + 1 on the indexes below.
    Variant a = Variant::CreateArray({{1, static_cast<int>(values.size())}});
    ASSERT_TRUE(a.RawArray()->IsPacked());
    for (std::size_t i = 0; i < values.size(); ++i) a.ArrayPut(static_cast<int>(i) + 1, values[i]);
    // Captures a by reference, so the same lambda checks whichever body a has at the time of the
    // call.
    auto expectValues = [&](const char* when) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Variant e = a.ArrayGet(static_cast<int>(i) + 1);
            EXPECT_EQ(e.VType(), values[i].VType()) << when << " " << i;
            // Compared as raw 64-bit values, since a comparison as doubles would take -0.0 for
            // 0.0.
            EXPECT_EQ(e.RawUInt64(), values[i].RawUInt64()) << when << " " << i;
        }
    };
    expectValues("packed");
    EXPECT_TRUE(a.RawArray()->IsPacked());

    // A copy shares the body until one of them stores.
    Variant b = a;
    // Storing must first give b a body of its own; element 1 of a is checked to be Empty still. An
    // integer is a plain value, so b stays packed.
    b.ArrayPut(1, 99);
    EXPECT_TRUE(a.ArrayGet(1).IsEmpty());
    EXPECT_EQ(b.ArrayGet(1).AsInteger(), 99);
    EXPECT_TRUE(b.RawArray()->IsPacked());

    // A text, a nested array or a request for an element's place turns the
    // body into values; the other elements stay.
    Variant c = a;
    c.ArrayPut(1, "text");
    EXPECT_FALSE(c.RawArray()->IsPacked());
    EXPECT_EQ(c.ArrayGet(1).AsString(), "text");
    // Puts back the Empty that element 1 held at first, so that the whole list can be compared
    // again, this time on an unpacked body.
    c.ArrayPut(1, Variant());
    a = c;
    expectValues("values");
    Variant d = b;
    d.ArrayPut(2, Variant::ArrayOf({7}));
    EXPECT_EQ(d.ArrayGet(2).ArrayGet(0).AsInteger(), 7);
    EXPECT_EQ(d.ArrayGet(1).AsInteger(), 99);
    int one = 1;
    // The assignment writes straight into the place returned, so a real Variant has to exist
    // there, and b loses its packed form even though 5 is a plain value.
    b.ArrayElement(&one, 1) = 5;
    EXPECT_FALSE(b.RawArray()->IsPacked());
    EXPECT_EQ(b.ArrayGet(1).AsInteger(), 5);
}

// Redimensioning keeps the leading elements of every row and gives Empty
// elements beyond them, packed or not.
TEST(Variant, ArrayRedimKeepsRows) {
    // The same steps run on both kinds of body; only the stored values differ.
    for (const bool packed : {true, false}) {
        Variant grid = Variant::CreateArray({{0, 1}, {0, 2}});
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                const int at[] = {i, j};
                // Integers leave the body packed and texts unpack it. AsInteger below reads both
                // the same way, so "12" and 12 pass the same check.
                grid.ArrayPut(at, 2, packed ? Variant(i * 10 + j) : Variant(QString::number(i * 10 + j)));
            }
        ASSERT_EQ(grid.RawArray()->IsPacked(), packed);
        Variant before = grid;
        // Sets the upper bound of the last dimension, so each row grows from 3 to 5 elements. Rows
        // lie one after another, so the start of the second moves from offset 3 to 5; copying the
        // body as one block would mix the rows up.
        grid.ArrayRedim(4);
        EXPECT_EQ(grid.ArrayElementCount(), 10);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 5; ++j) {
                const int at[] = {i, j};
                if (j < 3)
                    EXPECT_EQ(grid.ArrayGet(at, 2).AsInteger(), i * 10 + j) << packed << i << j;
                else
                    EXPECT_TRUE(grid.ArrayGet(at, 2).IsEmpty()) << packed << i << j;
            }
        // Leaves one column per row. The second row must still begin with its own 10, not with a
        // leftover from the first.
        grid.ArrayRedim(0);
        ASSERT_EQ(grid.ArrayElementCount(), 2);
        const int second[] = {1, 0};
        EXPECT_EQ(grid.ArrayGet(second, 2).AsInteger(), 10);
        EXPECT_EQ(before.ArrayElementCount(), 6); // the copy keeps its shape
        // One below the lower bound of 0 means an empty dimension and is allowed; one step
        // further, -2, is a bad index.
        grid.ArrayRedim(-1);
        EXPECT_EQ(grid.ArrayElementCount(), 0);
        EXPECT_THROW(grid.ArrayRedim(-2), EVariantBadIndexError);
    }
}

TEST(Variant, ReferencesFollowTheirSlot) {
    Variant slot = 5;
    Variant ref = Variant::Reference(&slot);
    Variant refToRef = Variant::Reference(&ref);
    EXPECT_EQ(ref.VType(), varVariantRef);
    // Making a reference to a reference goes straight to the final slot, so refToRef no longer
    // depends on ref.
    EXPECT_EQ(refToRef.RefTarget(), &slot); // never a reference to a reference
    // The slot changes from Integer to text, and the references show the new kind and value
    // without being made again.
    slot = "12.5";
    EXPECT_EQ(refToRef.AsDouble(), 12.5);
    EXPECT_EQ(ref.CastTo(varInteger).AsInteger(), 12);
    // Deref gives the slot itself, so the assignment replaces the value there and leaves the
    // reference in place.
    refToRef.Deref() = 3;
    EXPECT_EQ(slot.AsInteger(), 3);
}

// A value assigned from itself, or from an element of the array that only it
// holds, takes that value; nothing is lost or freed early (ASan).
TEST(Variant, AssignedFromItselfOrFromWhatItHolds) {
    const QString text = QStringLiteral("a text long enough to live on the heap");
    Variant self(text);
    // A second name for the same object, so that source and target of the assignment below are
    // one.
    const Variant& alias = self;
    self = alias;
    EXPECT_EQ(self.AsString(), text);
    Variant copied = Variant::ArrayOf({Variant(text), 2});
    // The source lies inside the array that the target is about to let go. Its value must be
    // secured before the old array is released, or the text would be read from freed memory.
    copied = copied.ArrayItems()[0];
    EXPECT_EQ(copied.AsString(), text);
    Variant moved = Variant::ArrayOf({Variant(text), 2});
    int zero = 0;
    // The same trap for a move: the element must be taken out before the array holding it is
    // destroyed.
    moved = std::move(moved.ArrayElement(&zero, 1));
    EXPECT_EQ(moved.AsString(), text);
}
