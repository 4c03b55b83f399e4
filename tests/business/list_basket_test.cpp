// The basket of a products list opened for a customer: rows filled from the
// customer's threads, the total of the typed amounts, and the post that
// writes the rows into the stand-in's threads.
#include "tests/business/list_screen_support.h"

#include "environment/selected_info.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "tests/business/typed_number_cases.h"
#include "tests/platform/data/data_test_support.h"

#include <map>

namespace kv::test {
namespace {

// The shop's threads of customer C1: H1 (P1, amount 25), HB1 ("p2",
// amount 3), HB2 ("P3-OLD", amount 7) and the deleted HB3 (P3, amount 99).
class ListBasket : public ListScreenTest {
protected:
    // A products basket for the customer, as a script opens it after the
    // customer was chosen.
    void OpenBasket(const char* customer, std::function<void(T_FrmBaseTemplateForm*)> step) {
        // The selection is set before the script runs, because a thread added by a post takes its
        // customer from there. Exactly one form may have been shown, so a test that calls this
        // repeatedly must clear Shown in between.
        GlobalSelectedInfo()->Rec_Customer_GUID = QLatin1String(customer);
        Run(BasketScript(customer), {std::move(step)});
        ASSERT_EQ(Shown.size(), 1u);
    }
    // The edits belong to the row's style and are not members of the form, so they are looked up
    // by name in each list item.
    static TEdit* Edit(T_FrmBaseTemplateForm* f, int row, const char* name) {
        return ObjectAs<TEdit>(f->FormListBasket->ListItems(row)->FindStyleResource(QLatin1String(name)));
    }
    // Types into a row's edit as a user does: the edit focused, its text
    // selected, the keys pressed.
    static void Type(T_FrmBaseTemplateForm* f, int row, const char* name, const QString& text) {
        TypeKeys(f, Edit(f, row, name), text);
    }
    // Presses the middle of the button through the form's own mouse handling, as a user would,
    // instead of calling Click. The left button is in the shift state on the way down and no
    // longer on the way up.
    static void PressPost(T_FrmBaseTemplateForm* f) {
        const TPointF at = f->BtnPost->LocalToAbsolute(TPointF(f->BtnPost->Width() / 2, f->BtnPost->Height() / 2));
        f->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
        f->MouseUp(mbLeft, {}, at.X, at.Y);
    }
    // One entry per row in list order, with an empty string for a row that has no amount.
    static QStringList Amounts(T_FrmBaseTemplateForm* f) {
        QStringList out;
        for (int i = 0; i < f->FormListBasket->Count(); ++i) out << Edit(f, i, "EdtAmount")->Text();
        return out;
    }
    // The stored threads by GUID.
    std::map<std::string, nlohmann::json> Threads() const {
        std::map<std::string, nlohmann::json> out;
        for (const auto& row : Table("t_Threads")) out[row.value("Thread_GUID", "")] = row;
        return out;
    }
    // Counts every thread save since the test began, so a loop has to compare with the count it
    // took before its own post.
    int Posts() const { return int(Statements("PrgProc_SG_Cloud_InsertUpdatePThread").size()); }
    int HookRuns() const { return int(Caught().count(QStringLiteral("post:TFrmProduct;"))); }
};

TEST_F(ListBasket, RowsShowTheCustomersThreadsAndTheTotalFollowsTheAmounts) {
    // Pins the comma as decimal separator, so "12,5" reads as twelve and a half whatever the
    // machine's settings.
    TPinnedSettings comma(u',');
    QStringList rows, amounts, prices, quantities;
    QString untouched, total;
    OpenBasket("C1", [&](T_FrmBaseTemplateForm* f) {
        for (int i = 0; i < f->FormListBasket->Count(); ++i)
            rows << f->FormListBasket->ListItems(i)->StylesData(QStringLiteral("MAIN_TEXT")).AsString();
        amounts = Amounts(f);
        prices << Edit(f, 0, "EdtPrice")->Text() << Edit(f, 2, "EdtPrice")->Text();
        Type(f, 0, "EdtQuantity", QStringLiteral("7"));
        quantities << Edit(f, 0, "EdtQuantity")->Text();
        untouched = f->LblTotal->IsVisible() ? f->LblTotal->Text() : QStringLiteral("hidden");
        // Row 2 had no amount, so the total becomes 25 + 3 + 12,5 = 40,5. Setting row 1 to 0
        // afterwards takes its 3 away again and leaves 37,5.
        Type(f, 2, "EdtAmount", QStringLiteral("12,5"));
        total = f->LblTotal->Text();
        Type(f, 1, "EdtAmount", QStringLiteral("0"));
        total += QLatin1Char('|') + f->LblTotal->Text();
    });
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Bolt M6"), QStringLiteral("Nut"), QStringLiteral("Washer")}));
    // P2 is HB1's "p2"; P3 has no thread: "P3-OLD" only begins with it and
    // HB3 is deleted.
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("25"), QStringLiteral("3"), QString()}));
    EXPECT_EQ(prices, (QStringList{QStringLiteral("12,5"), QString()}));
    EXPECT_EQ(quantities, QStringList{QStringLiteral("7")});
    EXPECT_EQ(untouched, QStringLiteral("hidden")) << "a quantity is no amount";
    EXPECT_EQ(total, QStringLiteral("Total : 40,5|Total : 37,5"));
}

TEST_F(ListBasket, APostWritesTheRowsIntoTheThreadsAndAFailedOneCanBeRepeated) {
    TPinnedSettings comma(u',');
    QStringList boxesAfterFault, amountsAfterFault;
    int reloaded = 0;
    const std::size_t stored = Threads().size();
    // The first save is answered with a result id of 0, which the basket must treat as failed; the
    // second is answered normally.
    World->Faults(R"([{"match":"InsertUpdatePThread","result_id":0,"times":1}])");
    OpenBasket("C1", [&](T_FrmBaseTemplateForm* f) {
        Type(f, 0, "EdtAmount", QStringLiteral("0"));
        Type(f, 1, "EdtQuantity", QStringLiteral("5"));
        Type(f, 2, "EdtAmount", QStringLiteral("12,5"));
        PressPost(f);
        boxesAfterFault = Boxes;
        amountsAfterFault = Amounts(f);
        // Nothing is typed between the two presses, so the second post has to work from the rows
        // exactly as the failed one left them.
        PressPost(f);
        reloaded = f->FormThreadDataQry->RecordCount();
    });
    EXPECT_EQ(boxesAfterFault, QStringList{QStringLiteral("Error")});
    EXPECT_EQ(amountsAfterFault, (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("12,5")}));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Error")}) << "the second post succeeds";
    // The failed post counts in both numbers: its statement was sent, and the script hook ran
    // before it.
    EXPECT_EQ((std::pair{Posts(), HookRuns()}), (std::pair{2, 2}));

    const auto threads = Threads();
    ASSERT_EQ(threads.size(), stored + 1) << "one thread added";
    EXPECT_EQ(threads.at("H1").value("Thread_Amount", -1.0), 0.0) << "amount 0 sent with a match";
    EXPECT_EQ(threads.at("HB1").value("Thread_Quantity", -1.0), 5.0);
    EXPECT_EQ(threads.at("HB1").value("Thread_Product_GUID", ""), "P2") << "the record's own GUID";
    EXPECT_EQ(threads.at("HB2").value("Thread_Amount", -1.0), 7.0) << "a prefix does not match";
    EXPECT_EQ(threads.at("HB3").value("Thread_Amount", -1.0), 99.0);
    nlohmann::json added;
    // The threads the test data starts with have GUIDs of at most three characters, such as HB1,
    // so a longer one marks the thread the post added.
    for (const auto& [guid, row] : threads)
        if (guid.size() > 3) added = row;
    EXPECT_EQ(added.value("Thread_Product_GUID", ""), "P3");
    EXPECT_EQ(added.value("Thread_Customer_GUID", ""), "C1") << "from the chosen customer";
    EXPECT_EQ(added.value("Thread_Amount", -1.0), 12.5);
    EXPECT_FALSE(added.contains("Customer_GUID")) << "the answered link is not stored";
    // H1, HB1, HB2 and the new thread make four; the deleted HB3 is not read.
    EXPECT_EQ(reloaded, 4) << "the customer's threads read again";
}

TEST_F(ListBasket, WithoutThreadsOnlyRowsWithAnAmountArePostedAndAHookCanHoldThePost) {
    QString posted;
    OpenBasket("C2", [&](T_FrmBaseTemplateForm* f) {
        Type(f, 0, "EdtAmount", QStringLiteral("4"));
        // The hook reads this variable and stops the post while it says "hold;". Clearing it lets
        // the same typed amount go through on the next press.
        AppObject()->FGlobalVariableString = QStringLiteral("hold;");
        PressPost(f);
        posted = QString::number(Posts());
        AppObject()->FGlobalVariableString.clear();
        PressPost(f);
    });
    EXPECT_EQ(posted, QStringLiteral("0")) << "held by the hook";
    EXPECT_EQ(Boxes, QStringList{QStringLiteral(
                         "Not saved: the project's script PRODUCTS.SCRIPT.BtnPost stopped it.")})
        << "a held post says why";
    // C2 starts without threads, so the count is what the post added. Only the row with amount 4
    // makes a thread; the rows left empty add none.
    int added = 0;
    for (const auto& [guid, row] : Threads())
        if (row.value("Thread_Customer_GUID", "") == "C2") {
            ++added;
            EXPECT_EQ(row.value("Thread_Product_GUID", ""), "P1");
            EXPECT_EQ(row.value("Thread_Amount", -1.0), 4.0);
        }
    EXPECT_EQ(added, 1);
}

TEST_F(ListBasket, AnAmountIsPostedAsTypedOrRefusedSayingWhyInTurkishAndEnglish) {
    for (const TTypedLocale& locale : kTypedLocales) {
        TTypedLocalePin pin(locale);
        for (const TTypedNumberCase& c : TypedNumberCases(locale, true)) {
            SCOPED_TRACE(std::string(locale.Language) + " \"" + c.Text + "\"");
            const QString text = QString::fromLatin1(c.Text);
            Boxes.clear();
            // OpenBasket insists on a single shown form, so the forms of the earlier cases must be
            // dropped first.
            Shown.clear();
            const int posts = Posts();
            OpenBasket("C2", [&](T_FrmBaseTemplateForm* f) {
                EnterTypedNumber(f, Edit(f, 0, "EdtAmount"), text);
                PressPost(f);
                EXPECT_EQ(Edit(f, 0, "EdtAmount")->Text(), text) << "the row keeps what was typed";
            });
            // -1 means that C2 has no thread. Threads saved by earlier cases stay, so a later case
            // may update one instead of adding it.
            double amount = -1;
            for (const auto& [guid, row] : Threads())
                if (row.value("Thread_Customer_GUID", "") == "C2") amount = row.value("Thread_Amount", -1.0);
            if (c.Outcome == TTypedNumberCase::Refused) {
                EXPECT_EQ(Posts(), posts) << "nothing is sent";
                EXPECT_EQ(Boxes, QStringList{NotANumberMessage(text, QStringLiteral("Bolt Amount"),
                                                               QStringLiteral(","))});
            } else {
                EXPECT_EQ(Posts(), posts + 1);
                EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
                if (c.Outcome == TTypedNumberCase::Number) {
                    EXPECT_DOUBLE_EQ(amount, c.Value);
                } else {
                    // Text that counts as no number but is not refused still sends a post. It
                    // leaves either an amount of 0 or no thread at all.
                    EXPECT_TRUE(amount == 0 || amount == -1) << amount;
                }
            }
        }
    }
}

TEST_F(ListBasket, APostKeepsEveryFieldItDidNotChangeAndEveryLinkTheContextLacks) {
    for (const TTypedLocale& locale : kTypedLocales) {
        SCOPED_TRACE(locale.Language);
        TTypedLocalePin pin(locale);
        const auto before = Threads();
        // The quantity differs between the two passes because the stored threads are kept:
        // repeating 4,5 in the second pass would change nothing and prove nothing.
        const QString quantity = locale.Decimal == u',' ? QStringLiteral("4,5") : QStringLiteral("6.5");
        // The basket of Acme, opened by a script: the context holds no
        // customer (nor any other record).
        GlobalSelectedInfo()->Rec_Customer_GUID.clear();
        GlobalSelectedInfo()->Rec_Product_GUID.clear();
        Run(BasketScript("C1"), {[&](T_FrmBaseTemplateForm* f) {
                Edit(f, 1, "EdtQuantity")->SetText(quantity);
                PressPost(f);
            }});
        ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
        const auto after = Threads();
        for (const char* guid : {"H1", "HB1", "HB2"}) {
            SCOPED_TRACE(guid);
            for (const char* column :
                 {"Thread_Customer_GUID", "Thread_Product_GUID", "Thread_Price", "Thread_Piece",
                  "Thread_Discount", "Thread_Amount", "Rec_Location", "Thread_Name"}) {
                // HB1's "p2" is the row of product P2, whose key the row writes.
                if (std::string(guid) == "HB1" && std::string(column) == "Thread_Product_GUID") continue;
                // A column absent from a row reads as null on both sides, so it passes only if the
                // post left it absent too.
                EXPECT_EQ(after.at(guid).value(column, nlohmann::json()),
                          before.at(guid).value(column, nlohmann::json()))
                    << column;
            }
        }
        EXPECT_EQ(after.at("HB1").value("Thread_Quantity", -1.0), locale.Decimal == u',' ? 4.5 : 6.5)
            << "what the user changed";
        EXPECT_EQ(after.at("H1").value("Thread_Quantity", -1.0), 2.0);
    }
}

TEST_F(ListBasket, OfflineThePostFailsAndTheRowsStay) {
    QStringList amounts;
    OpenBasket("C1", [&](T_FrmBaseTemplateForm* f) {
        Type(f, 2, "EdtAmount", QStringLiteral("2"));
        // The connection is cut only after the basket has loaded and the amount is typed, so that
        // the post is the first thing to fail.
        Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
        PressPost(f);
        amounts = Amounts(f);
    });
    EXPECT_EQ(Posts(), 0);
    EXPECT_EQ(Boxes.last(), QStringLiteral("Error"));
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("25"), QStringLiteral("3"), QStringLiteral("2")}));
}

} // namespace
} // namespace kv::test
