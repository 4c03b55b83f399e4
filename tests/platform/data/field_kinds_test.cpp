// Field kinds: what each stores, how it converts, and the errors of
// conversions it does not offer.

#include "platform/data/database_error.h"
#include "platform/data/field_kinds.h"
#include "platform/rtl/streams.h"

#include "tests/platform/data/data_test_support.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Checks what each kind of field accepts, how it converts on writing and reading, and which
// conversions it refuses. Fields are written through their typed setters on a memory table and
// read back through other getters. Where an error may come, Try turns the outcome into text, so
// values and errors are compared in the same way. Number and date texts depend on the process-wide
// format settings, so tests that use them pin those settings first.
struct TResult {
    QString FText; // the value read back, or the error's class and message
    bool FRaised = false;
};

// Puts the class name before the message, because the kinds of error matter: a bad date raises
// EConvertError while a bad integer for an integer field raises EDatabaseError. Exceptions outside
// the Exception family are not caught.
TResult Try(const std::function<QString()>& f) {
    try {
        return {f(), false};
    } catch (const Exception& e) {
        return {e.ClassName() + ": " + e.Message(), true};
    }
}

} // namespace

TEST(FieldKinds, WritingTextConvertsToTheKind) {
    TPinnedSettings fs(u',');
    auto t = MakeTable({{"S", ftString, 20},
                        {"I", ftInteger},
                        {"W", ftSmallint},
                        {"L", ftLargeint},
                        {"F", ftFloat},
                        {"B", ftBoolean},
                        {"D", ftDate},
                        {"C", ftBCD}});
    struct {
        const char* field;
        const char* text;
        const char* readBack; // AsString afterwards, or the error
    } cases[] = {
        {"S", "12,5", "12,5"},
        {"I", "42", "42"},
        {"I", "", "<null>"},
        {"I", "4.2", "EDatabaseError: '4.2' is not a valid integer value for field 'I'"},
        {"W", "40000",
         "EDatabaseError: 40000 is not a valid value for field 'W'. The allowed range is -32768 to 32767"},
        {"L", "-9223372036854775808", "-9223372036854775808"},
        {"F", "12,5", "12,5"}, // the process's decimal separator
        {"F", "12.5", "EDatabaseError: '12.5' is not a valid floating point value for field 'F'"},
        {"B", "true", "True"},
        {"B", "f", "False"},
        {"B", "FALSE", "False"},
        {"B", "x", "EDatabaseError: 'x' is not a valid boolean value for field 'B'"},
        {"B", "truex", "EDatabaseError: 'truex' is not a valid boolean value for field 'B'"},
        {"D", "2024-01-05", "2024-01-05"},
        {"D", "05.01.2024", "EConvertError: '05.01.2024' is not a valid date"},
        {"C", "1,23456", "1,2346"}, // four decimals
    };
    for (const auto& c : cases) {
        // Each case gets its own new record, cancelled again below, so no case sees another's
        // value. Since Try catches the error, Cancel is reached after a refused write too.
        t->Append();
        const TResult r = Try([&] {
            TField* f = t->FieldByName(c.field);
            f->SetAsString(c.text);
            // A null field also reads as empty text, so null is tested first to keep the two
            // apart.
            return f->IsNull() ? QString("<null>") : f->AsString();
        });
        t->Cancel();
        EXPECT_EQ(r.FText, QString(c.readBack)) << c.field << " " << c.text;
    }
}

TEST(FieldKinds, TypedReadsAndTheirErrors) {
    TPinnedSettings fs;
    auto t = MakeTable({{"S", ftString}, {"N", ftString}, {"F", ftFloat}, {"B", ftBoolean}, {"I", ftInteger}},
                       {{QStringLiteral("7"), QStringLiteral("abc"), 2.5, true, 3}});
    TField* s = t->FieldByName("S");
    TField* n = t->FieldByName("N");
    TField* f = t->FieldByName("F");
    TField* b = t->FieldByName("B");
    TField* i = t->FieldByName("I");
    EXPECT_EQ(s->AsInteger(), 7);
    EXPECT_EQ(Try([&] { return QString::number(n->AsInteger()); }).FText,
              QString("EConvertError: 'abc' is not a valid integer value"));
    EXPECT_FALSE(n->AsBoolean()); // texts read True only from T or Y
    // A plain 2.5 becomes 2 because 2 is the even neighbour; by the same rule 3.5 would become 4.
    EXPECT_EQ(f->AsInteger(), 2); // rounded, halves to even
    EXPECT_EQ(f->AsString(), QString("2.5"));
    EXPECT_EQ(b->AsString(), QString("True"));
    // Integers and booleans do not stand in for each other in typed reads: both directions raise.
    // A text field does convert to either.
    EXPECT_EQ(Try([&] { return QString::number(b->AsInteger()); }).FText,
              QString("EDatabaseError: Cannot access field 'B' as type Integer"));
    EXPECT_EQ(Try([&] { return QString::number(i->AsBoolean()); }).FText,
              QString("EDatabaseError: Cannot access field 'I' as type Boolean"));
    EXPECT_EQ(i->AsVariant().VType(), varInteger);
    t->Edit();
    f->Clear();
    EXPECT_TRUE(f->IsNull());
    // Typed getters give zero or empty text for null, so IsNull or AsVariant is needed to tell a
    // missing value from a real zero.
    EXPECT_EQ(f->AsFloat(), 0.0);
    EXPECT_TRUE(f->AsVariant().IsNull());
    EXPECT_EQ(f->AsString(), QString());
    s->SetAsBoolean(true);
    EXPECT_EQ(s->AsString(), QString("True"));
    i->SetAsFloat(2.5);
    EXPECT_EQ(i->AsInteger(), 2);
    // A null Variant clears the field, here replacing the 2 just stored.
    i->SetAsVariant(Variant::Null());
    EXPECT_TRUE(i->IsNull());
    t->Cancel();
}

TEST(FieldKinds, DateAndTimeFieldsKeepTheirPart) {
    TPinnedSettings fs;
    auto t = MakeTable({{"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}});
    const TDateTime when = EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 250);
    t->Append();
    // All three fields get the same moment. The day number uses up part of a double's precision,
    // so T has to return the time without the rounding error that adding the day brings.
    for (const char* name : {"D", "T", "DT"}) t->FieldByName(name)->SetAsDateTime(when);
    t->Post();
    EXPECT_DOUBLE_EQ(t->FieldByName("D")->AsDateTime(), EncodeDate(2024, 1, 5));
    EXPECT_DOUBLE_EQ(t->FieldByName("T")->AsDateTime(), EncodeTime(10, 20, 30, 250));
    EXPECT_DOUBLE_EQ(t->FieldByName("DT")->AsDateTime(), when);
    EXPECT_EQ(t->FieldByName("DT")->AsVariant().VType(), varDate);
}

TEST(FieldKinds, BlobsHoldBytesAndMemosText) {
    auto t = MakeTable({{"Blob", ftBlob}, {"Memo", ftWideMemo}});
    // The length is given because the first byte is zero; without it the array would be empty.
    const QByteArray bytes("\x00\xFF\x10z", 4);
    t->Append();
    auto* blob = ObjectAs<TBlobField>(t->FieldByName("Blob"));
    ASSERT_TRUE(blob);
    TBytesStream in(bytes);
    in.SetPosition(2); // loading takes the whole stream
    blob->LoadFromStream(&in);
    t->FieldByName("Memo")->SetAsString(QString::fromUtf8("çok uzun"));
    t->Post();
    // All four bytes are expected, not just the two that lie after position 2.
    EXPECT_EQ(blob->AsBytes(), bytes);
    EXPECT_EQ(blob->BlobSize(), 4);
    EXPECT_TRUE(blob->IsBlob());
    EXPECT_EQ(t->FieldByName("Memo")->AsString(), QString::fromUtf8("çok uzun"));
    // A memo counts as a blob field too, so testing for TBlobField alone does not tell bytes from
    // text.
    EXPECT_TRUE(t->FieldByName("Memo")->Is<TBlobField>());

    QTemporaryDir dir;
    const QString path = dir.filePath("blob.bin");
    blob->SaveToFile(path);
    // The same field pointer serves both records: it reads and writes whichever record is current,
    // so the load below goes into the new one.
    t->Append();
    blob->LoadFromFile(path);
    EXPECT_EQ(blob->AsBytes(), bytes);
    t->Cancel();
    // Cancel has ended the insert state, yet the error concerns the file: it is opened before the
    // field is written.
    EXPECT_THROW(blob->LoadFromFile(dir.filePath("missing")), EFOpenError);
}
