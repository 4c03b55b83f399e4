// The detail form writes records: an edited and a new product in the
// stand-in's table, numbers in two locales, deletion, the record picture,
// and every way a post can fail or be refused leaving Post usable.
#include "tests/business/record_detail_support.h"

#include "cloud/business_procedures.h"
#include "cloud/offline_messages.h"
#include "platform/base/localization.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"
#include "shell/result_frames.h"
#include "tests/business/typed_number_cases.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QLocale>

namespace kv::test {
namespace {

// Opens list screens through one-line project scripts, edits or adds records in the detail form,
// and checks what reached the simulated service. Each test passes Run a script and one callback
// per screen that opens; the callback works the form while the screens are up and copies what is
// needed later into locals. The checks after Run read the stored table rows, the logged statements
// and uploads, the message boxes and the recorded sleeps. The log and the tables gather over a
// whole test, so counts are taken as differences or after the log is cleared.
const char* const kOpenProducts = "begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end.";
const char* const kOpenCustomers = "begin Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter); end.";
const char* const kOpenItems = "begin Kavrena.OpenForm(ftItems, fdtNone, froReadOnly, ffoNoFilter); end.";

// Fixture for tests that may switch locale. The default locale and the format settings are
// process-wide, so it copies both when it is constructed, before the test body runs, and puts them
// back afterwards; without that, a Turkish pass would change how later tests read numbers.
class RecordDetailPosting : public RecordDetailTest {
protected:
    void TearDown() override {
        QLocale::setDefault(FLocale);
        FormatSettings() = FFormats;
        RecordDetailTest::TearDown();
    }
    // The locale the client reads its number formats from at start-up.
    void UseLocale(QLocale::Language language, QLocale::Territory territory) {
        // The default locale has to be set before the format settings are loaded, because they are
        // taken from it.
        QLocale::setDefault(QLocale(language, territory));
        LoadFormatSettingsFromLocale();
    }
    // Counts the list fetches logged so far. Compare it with a count taken just before the action:
    // opening the list has already added to it.
    int ListLoads() const { return int(Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts").size()); }
    // Counts statements sent, not records saved: one the service refuses is counted too, as the
    // refusal test relies on.
    int Saves(const char* proc) const { return int(Statements(proc).size()); }
    // The screen pointer is tested first because a form that has shown no such screen may hold
    // null there.
    bool Failed(T_FrmBaseTemplateXDetail* form) const { return form->DetailFailedScreen && form->DetailFailedScreen->Visible(); }

private:
    // A default-constructed QLocale copies the default locale of that moment, so this member holds
    // the setting from before UseLocale changes it.
    QLocale FLocale;
    TFormatSettings FFormats = FormatSettings();
};

TEST_F(RecordDetailPosting, AnEditedProductKeepsItsPlaceOfMakingAndItsLink) {
    Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
            // An ASSERT inside a callback returns from that callback alone; the checks after Run
            // are still carried out.
            ASSERT_TRUE(form);
            EXPECT_EQ(form->Caption(), list->Caption() + QStringLiteral(" Detail"));
            EXPECT_EQ(Text(form, "Product_GUID"), QStringLiteral("P1"));
            EXPECT_EQ(Text(form, "Product_Name"), QStringLiteral("Bolt"));
            EXPECT_EQ(Text(form, "Product_Price"), QStringLiteral("12.50"));
            Type(form, "Product_Name", QStringLiteral("Bolt M8"));
            // Taken after the form is open, so the difference below counts just the reload that
            // the post causes.
            const int loads = ListLoads();
            Post(form);
            EXPECT_FALSE(form->Visible()) << "a saved record's form goes";
            EXPECT_EQ(ListLoads(), loads + 1) << "the list shows the saved record";
            EXPECT_TRUE(form->DetailSuccessScreen && form->DetailSuccessScreen->Visible());
        }});
    // Exactly one entry means that one post went through to its success pause. The list is emptied
    // in SetUp, so nothing carries over from another test.
    EXPECT_EQ(DetailSleeps(), QList<int>{1500});
    EXPECT_EQ(Boxes, QStringList());
    const nlohmann::json row = Row("Products", "Product_GUID", "P1");
    EXPECT_EQ(Str(row, "Product_Name"), "Bolt M8");
    EXPECT_EQ(row.at("Product_Price"), 12.5) << "an unchanged number comes back as it was";
    EXPECT_EQ(Str(row, "Rec_UpLocation"), kShopPlace);
    // Str gives an empty string for a missing column, a null and an empty text alike, so this
    // check accepts any of the three.
    EXPECT_EQ(Str(row, "Rec_Location"), "") << "where the record was made stays";
    EXPECT_EQ(Str(row, "Rec_Reference_GUID"), "G1") << "a list without an owner keeps the record's link";
    EXPECT_EQ(Str(row, "Rec_UpUserID"), kShopUser);
    // Still three rows: the post updated P1 in place and inserted nothing.
    EXPECT_EQ(Rows("Products").size(), 3u);
}

TEST_F(RecordDetailPosting, GroupedNumbersPostTheirValueInEnglishAndTurkish) {
    const struct {
        QLocale::Language Language;
        QLocale::Territory Territory;
        // Shown is how 12.5 must appear in the locale, and Typed is 1234.5 with that locale's
        // group and decimal signs. Shown also becomes part of the new product's code.
        const char *Shown, *Typed;
    } rows[] = {
        {QLocale::English, QLocale::UnitedStates, "12.50", "1,234.50"},
        {QLocale::Turkish, QLocale::Turkey, "12,50", "1.234,50"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Typed);
        // Clears the log so that the structure fetch counted at the end of the pass belongs to
        // this locale alone.
        World->Admin("DELETE", QStringLiteral("/admin/log"));
        UseLocale(r.Language, r.Territory);
        QString shown;
        Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
                T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
                shown = Text(form, "Product_Price");
                // Nothing was typed, so this checks the round trip: the shown text, 12.50 or
                // 12,50, must go back as 12.5. A decimal comma misread as a group sign would store
                // 1250.
                Post(form);
                // Edit drops the current detail form before it opens another, so the pointer is
                // reassigned and the earlier form must not be used from here on.
                form = Edit(list, QString());
                EXPECT_EQ(Text(form, "Product_GUID"), QString()) << "a new record starts empty";
                // The code differs per pass, H-12.50 and then H-12,50. Both rows stay in the same
                // table, and a shared code would let the second pass find the first pass's row.
                Type(form, "Product_Code", QStringLiteral("H-%1").arg(QLatin1String(r.Shown)));
                Type(form, "Product_Name", QStringLiteral("Hinge"));
                Type(form, "Product_Price", QLatin1String(r.Typed));
                Post(form);
            }});
        EXPECT_EQ(shown, QLatin1String(r.Shown));
        EXPECT_EQ(Row("Products", "Product_GUID", "P1").at("Product_Price"), 12.5);
        const nlohmann::json made = Row("Products", "Product_Code", "H-" + std::string(r.Shown));
        // Row returns a JSON null when nothing matches, and at() on a null throws, so the test
        // stops here instead.
        ASSERT_TRUE(made.is_object());
        EXPECT_EQ(made.at("Product_Price"), 1234.5);
        EXPECT_EQ(Str(made, "Product_Name"), "Hinge");
        EXPECT_EQ(Str(made, "Rec_Location"), kShopPlace) << "a new record keeps where it was made";
        EXPECT_EQ(Str(made, "Rec_UpLocation"), kShopPlace);
        EXPECT_EQ(Str(made, "Rec_UserID"), kShopUser);
        // 36 is the length of a GUID written with hyphens and without braces: 32 hex digits and 4
        // hyphens.
        EXPECT_EQ(Str(made, "Product_GUID").size(), 36u) << "the service gives the new record its key";
        const QStringList lists = Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts");
        // The list is fetched several times in a pass; filter keeps the statements containing this
        // text, and exactly one may.
        EXPECT_TRUE(lists.filter(QStringLiteral("'U02162678K','")).size() == 1) << "one structure fetch";
    }
}

TEST_F(RecordDetailPosting, ADeletionSendsOnlyTheKeyTheNameAndTheMark) {
    QStringList sent;
    int itemsAfter = 0;
    Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P2"));
            EXPECT_TRUE(form->BtnDelete->Visible());
            // The answer is queued before the click because the question is asked, and answered,
            // during it.
            Dialogs.Answer(mrNo);
            form->BtnDeleteClick(form->BtnDelete);
            EXPECT_EQ(Saves("PrgProc_SG_Cloud_InsertUpdatePProduct"), 0) << "No sends nothing";
            EXPECT_TRUE(form->Visible());

            // The new name shows that the deletion takes the name from the form, not from the
            // stored row, and its quotes must arrive escaped in the JSON.
            Type(form, "Product_Name", QStringLiteral("Nut \"M6\""));
            Dialogs.Answer(mrYes);
            const int loads = ListLoads();
            form->BtnDeleteClick(form->BtnDelete);
            sent = Statements("PrgProc_SG_Cloud_InsertUpdatePProduct");
            EXPECT_EQ(ListLoads(), loads + 1);
            EXPECT_FALSE(form->Visible());
            // Counted while the list is still open; the number is checked after Run.
            itemsAfter = list->FormListView->Items()->Count();

            // A new record has no key to delete: nothing is asked.
            form = Edit(list, QString());
            const std::size_t asked = Dialogs.Requests().size();
            form->BtnDeleteClick(form->BtnDelete);
            // Typing a key by hand into a new record must not make it deletable, so the text of
            // the key field alone cannot be what decides.
            Type(form, "Product_GUID", QStringLiteral("X"));
            form->BtnDeleteClick(form->BtnDelete);
            EXPECT_EQ(Dialogs.Requests().size(), asked);
        }});
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Are you sure you want to delete the record?",
                                            "Are you sure you want to delete the record?"}));
    ASSERT_EQ(sent.size(), 1);
    // Compares the whole JSON argument up to the end of the statement, so one more column, such as
    // the price, would fail the test.
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral(R"(N'[{"Product_GUID":"P2","Product_Name":"Nut \"M6\"","Rec_Deleted":"1"}]')")))
        << sent[0].toStdString();
    EXPECT_EQ(Boxes, QStringList{"Deleted"});
    EXPECT_EQ(itemsAfter, 2) << "the deleted record is gone from the list";
    // Deleting marks the row and leaves it in the table, which is why it can still be read here.
    EXPECT_EQ(Str(Row("Products", "Product_GUID", "P2"), "Rec_Deleted"), "1");
    EXPECT_EQ(Str(Row("Products", "Product_GUID", "P2"), "Product_Price"), "3.0") << "nothing else is written";
}

// Posts the same form three times: the project's hook stops the first, the service refuses the
// second, and the third is saved. A post that left the button disabled or the input lost would
// break the next step.
TEST_F(RecordDetailPosting, PostIsUsableAgainAfterTheHookOrTheServiceRefuses) {
    int savesAfterHook = -1, savesAfterRefusal = -1;
    bool failedShown = false, visibleAfterRefusal = false;
    QString nameAfterRefusal;
    Run(QLatin1String(kOpenCustomers), {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("C1"));
            Type(form, "Customer_Name", QStringLiteral("Refused"));
            // A bare click, without the wait in Post: the hook's refusal has to be complete, with
            // the button enabled again, when Click returns.
            form->BtnPostDetail->Click();
            savesAfterHook = Saves("PrgProc_SG_Cloud_InsertUpdatePCustomer");
            EXPECT_TRUE(form->BtnPostDetail->Enabled()) << "a refused post can be sent again";

            // With times set to 1 the failure is used up by the next matching save, so the third
            // post succeeds without anything being reset.
            World->Faults(R"([{"match":"InsertUpdatePCustomer","times":1,"result_id":0}])");
            Type(form, "Customer_Name", QStringLiteral("Globex"));
            Post(form);
            savesAfterRefusal = Saves("PrgProc_SG_Cloud_InsertUpdatePCustomer");
            failedShown = Failed(form);
            visibleAfterRefusal = form->Visible();
            nameAfterRefusal = Text(form, "Customer_Name");

            Post(form);
            EXPECT_FALSE(form->Visible());
        }});
    EXPECT_EQ(savesAfterHook, 0) << "the hook's refusal sends nothing";
    EXPECT_EQ(savesAfterRefusal, 1);
    EXPECT_TRUE(failedShown);
    EXPECT_TRUE(visibleAfterRefusal) << "the form stays with its input";
    EXPECT_EQ(nameAfterRefusal, QStringLiteral("Globex"));
    // Stops the test unless there are two boxes, since both are indexed below.
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_EQ(Boxes[0],
              QStringLiteral("Not saved: the project's script CUSTOMERS.SCRIPT.BtnPostDetail stopped it."))
        << "the hook's refusal says why";
    EXPECT_TRUE(Boxes[1].contains(QStringLiteral("fault on demand"))) << "the service's answer";
    // The hook runs on each of the three attempts, including the one it stops.
    EXPECT_EQ(Caught().count(QStringLiteral("before post;")), 3);
    EXPECT_EQ(ScriptErrors, QStringList());
    EXPECT_EQ(Str(Row("Customers", "Customer_GUID", "C1"), "Customer_Name"), "Globex");
    // Sending the record again after a refusal must not add a second row.
    EXPECT_EQ(Rows("Customers").size(), 2u);
}

TEST_F(RecordDetailPosting, OfflineOrGoneRecordsSendNothing) {
    QStringList boxesOffline;
    bool offlineEnabled = false, goneFailed = false, goneEnabled = false;
    Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
            // The probe is redirected after the list has opened, so the list has its records and
            // just the detail form meets the offline state.
            Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
            form->BtnPostDetail->Click();
            offlineEnabled = form->BtnPostDetail->Enabled();
            // Copied now, because the second half of the callback may add boxes of its own.
            boxesOffline = Boxes;
            // The connection has to be back before the deletion below, which goes to the service
            // itself.
            Adjust([](TCloudSettings& s) { s.InternetProbePort = TCloudSimWorld::Port(); });

            // Another member deletes the record the list still shows.
            ASSERT_TRUE(SaveTemplateRecord(ftProducts, QStringLiteral(R"([{"Product_GUID":"P3","Rec_Deleted":"1"}])")));
            form = Edit(list, QStringLiteral("P3"));
            Type(form, "Product_Name", QStringLiteral("Washer 2"));
            form->BtnPostDetail->Click();
            goneFailed = Failed(form);
            goneEnabled = form->BtnPostDetail->Enabled();
        }});
    const QString offline = LocalizeText(BusinessOfflineMessage(0));
    EXPECT_EQ(boxesOffline, (QStringList{offline, offline})) << "at opening, and at posting";
    EXPECT_TRUE(offlineEnabled);
    EXPECT_TRUE(goneFailed);
    EXPECT_TRUE(goneEnabled);
    EXPECT_EQ(Saves("PrgProc_SG_Cloud_InsertUpdatePProduct"), 1) << "only the other member's deletion";
    EXPECT_EQ(Str(Row("Products", "Product_GUID", "P3"), "Product_Name"), "Washer");
}

TEST_F(RecordDetailPosting, OnlyAChangedPictureIsUploadedAndAFailedUploadSavesNothing) {
    // The process id in the name keeps test processes running at the same time from overwriting or
    // removing each other's picture.
    const QString jpeg = QDir(QDir::tempPath()).filePath(QStringLiteral("kv-detail-%1.jpg").arg(QCoreApplication::applicationPid()));
    {
        TBitmap picture;
        picture.SetSize(40, 30);
        picture.Clear(AlphaColor(0xFF3070C0));
        picture.SaveToFile(jpeg);
    }
    int uploadsAfterPlain = -1, savesAfterFailedUpload = -1;
    bool failedShown = false;
    int tagAfterFailure = 0;
    Run(QLatin1String(kOpenItems), {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("I2"));
            ASSERT_TRUE(form->Record_Image->Visible());
            Type(form, "Item_Code", QStringLiteral("SP-2"));
            Post(form);
            // The first post changed just the code, so no upload may have been logged by now.
            uploadsAfterPlain = int(CallsOf("upload").size());

            form = Edit(list, QStringLiteral("I2"));
            form->Record_Image->Click();
            TFrameImageChooser* chooser = ActiveImageChooser();
            ASSERT_TRUE(chooser && chooser->Visible());
            // The file answer is queued first because the gallery button asks for a file during
            // its click.
            Dialogs.AnswerFiles(true, {jpeg});
            chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
            chooser->ImgOkayClick(chooser->ImgOkay);
            // A Tag of 1 marks a picture chosen but not yet sent. It has to outlast a failed
            // upload, or the next post would save the record without the new picture.
            ASSERT_EQ(form->Record_Image->Tag(), 1);

            World->Faults(R"([{"match":"upload","times":1,"status":500}])");
            // The plain post above has already saved this item once, so the failed attempt is
            // measured as a difference from here.
            const int saves = Saves("PrgProc_SG_Cloud_InsertUpdatePItem");
            form->BtnPostDetail->Click();
            savesAfterFailedUpload = Saves("PrgProc_SG_Cloud_InsertUpdatePItem") - saves;
            failedShown = Failed(form);
            tagAfterFailure = int(form->Record_Image->Tag());
            // The failure was set for one upload, so this post sends the picture again and then
            // the record.
            Post(form);
        }});
    QFile::remove(jpeg);
    EXPECT_EQ(uploadsAfterPlain, 0) << "an unchanged picture is not sent";
    EXPECT_EQ(savesAfterFailedUpload, 0) << "without its picture the record is not sent";
    EXPECT_TRUE(failedShown);
    EXPECT_EQ(tagAfterFailure, 1) << "the chosen picture stays to be sent";
    const nlohmann::json uploads = CallsOf("upload");
    // The log holds failed uploads as well, so index 0 is the refused one and index 1 the one
    // whose stored name the record must carry.
    ASSERT_EQ(uploads.size(), 2u) << "the failed upload and the one sent again";
    const nlohmann::json row = Row("Items", "Item_GUID", "I2");
    EXPECT_EQ(Str(row, "Item_Code"), "SP-2");
    EXPECT_EQ(Str(row, "Item_Images_List"), uploads[1].value("stored", "")) << "the host's name of the picture";
}

TEST_F(RecordDetailPosting, AFormReplacedWhileItsPostRunsIsFreedAndLeftAlone) {
    T_FrmBaseTemplateXDetail* first = nullptr;
    T_FrmBaseTemplateXDetail* second = nullptr;
    QString secondName;
    Run(QLatin1String(kOpenCustomers), {[&](T_FrmBaseTemplateForm* list) {
            // The delay of 600 ms keeps the first post running while the second form is opened;
            // without it the post could end before the replacement.
            World->Faults(R"([{"match":"InsertUpdatePCustomer","times":1,"delay_ms":600}])");
            first = Edit(list, QStringLiteral("C1"));
            Type(first, "Customer_Name", QStringLiteral("Acme Ltd"));
            // Clicked without waiting, since Post would not return until the task had ended.
            first->BtnPostDetail->Click();
            second = Edit(list, QStringLiteral("C2"));
            EXPECT_TRUE(SpinUntilIdle());
            // From here on first may point to freed memory. It is passed on as an address to look
            // up and must not be dereferenced.
            EXPECT_TRUE(SpinUntil([&] { return !IsLiveObject(first); })) << "the replaced form is freed";
            EXPECT_EQ(CurrentTemplateDetail(), second);
            EXPECT_TRUE(second->Visible()) << "the old post's success does not hide the new form";
            EXPECT_FALSE(second->DetailSuccessScreen);
            secondName = Text(second, "Customer_Name");
        }});
    EXPECT_EQ(secondName, QStringLiteral("Zenith"));
    EXPECT_EQ(DetailSleeps(), QList<int>{1500}) << "the task ran to its end";
    // Replacing the form does not cancel its post: the change to C1 is stored all the same.
    EXPECT_EQ(Str(Row("Customers", "Customer_GUID", "C1"), "Customer_Name"), "Acme Ltd");
}

// Runs a table of typed texts in each locale against the same record P1. A case ends in one of
// three ways: refused with a message and nothing sent, stored as a number, or stored as null or
// zero.
TEST_F(RecordDetailPosting, APriceIsPostedAsTypedOrRefusedSayingWhyInTurkishAndEnglish) {
    for (const TTypedLocale& locale : kTypedLocales) {
        TTypedLocalePin pin(locale);
        Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
                for (const TTypedNumberCase& c : TypedNumberCases(locale, false)) {
                    SCOPED_TRACE(std::string(locale.Language) + " \"" + c.Text + "\"");
                    const QString text = QString::fromLatin1(c.Text);
                    // All cases of a locale share one Run, so the boxes are emptied and the saves
                    // counted anew for each case.
                    Boxes.clear();
                    const int saves = Saves("PrgProc_SG_Cloud_InsertUpdatePProduct");
                    T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
                    EnterTypedNumber(form, Input(form, "Product_Price"), text);
                    Post(form);
                    // The default makes a missing column read as null, the same as a stored null.
                    // After a refused case the value is whatever an earlier case left, so it is
                    // not checked there.
                    const nlohmann::json price =
                        Row("Products", "Product_GUID", "P1").value("Product_Price", nlohmann::json());
                    if (c.Outcome == TTypedNumberCase::Refused) {
                        EXPECT_EQ(Saves("PrgProc_SG_Cloud_InsertUpdatePProduct"), saves) << "nothing is sent";
                        EXPECT_EQ(Boxes, QStringList{NotANumberMessage(text, QStringLiteral("Price"))});
                        EXPECT_TRUE(form->Visible()) << "the form stays as it was";
                        EXPECT_EQ(Text(form, "Product_Price"), text);
                    } else {
                        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
                        if (c.Outcome == TTypedNumberCase::Number) {
                            EXPECT_EQ(price, nlohmann::json(c.Value));
                        } else {
                            // The remaining outcome is a text that stands for no number; a null
                            // and a zero are both accepted.
                            EXPECT_TRUE(price.is_null() || price == nlohmann::json(0)) << price.dump();
                        }
                    }
                }
            }});
    }
}

// Shown with two decimals, 1234.5678 would read 1,234.57, and posting that text back would store
// 1234.57. An untouched field must therefore send its stored value, and the line break must
// survive too.
TEST_F(RecordDetailPosting, AStoredRecordPostedUnchangedKeepsEveryValueInEitherLocale) {
    // A price a two-decimal display would round, a text of two lines.
    ASSERT_TRUE(SaveTemplateRecord(
        ftProducts,
        QStringLiteral(
            R"([{"Product_GUID":"P1","Product_Price":1234.5678,"Product_Description":"first\r\nsecond"}])")));
    // Read once, before the loop. Both locales are compared with this copy, so a value altered in
    // the first pass is not taken as correct in the second.
    const nlohmann::json stored = Row("Products", "Product_GUID", "P1");
    for (const TTypedLocale& locale : kTypedLocales) {
        SCOPED_TRACE(locale.Language);
        TTypedLocalePin pin(locale);
        Run(QLatin1String(kOpenProducts),
            {[&](T_FrmBaseTemplateForm* list) { Post(Edit(list, QStringLiteral("P1"))); }});
        EXPECT_EQ(Boxes, QStringList());
        const nlohmann::json after = Row("Products", "Product_GUID", "P1");
        for (const char* column : {"Product_Code", "Product_Name", "Product_Price", "Product_Price1",
                                   "Product_Description", "Rec_Reference_GUID", "Rec_Location"})
            EXPECT_EQ(after.value(column, nlohmann::json()), stored.value(column, nlohmann::json()))
                << column;
    }
}

// The group button opens a second list, which the second callback handles by tapping an item. That
// must happen within the click, because the first callback goes on to Post at once and expects the
// pick to be there.
TEST_F(RecordDetailPosting, AGroupTheRecordHasNoFieldForIsRefusedBeforeAnythingIsSent) {
    QString group;
    bool visible = false, postEnabled = false;
    Run(QLatin1String(kOpenProducts), {[&](T_FrmBaseTemplateForm* list) {
                                           T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
                                           Input<TKvButton>(form, "BtnProductGroup")->Click();
                                           Post(form);
                                           // The field shows the picked group's name, Tools,
                                           // although it is named after a GUID.
                                           group = Text(form, "Product_Group_GUID");
                                           visible = form->Visible();
                                           postEnabled = form->BtnPostDetail->Enabled();
                                       },
                                       [&](T_FrmBaseTemplateForm* guide) { Tap(guide, 1); }});
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Group cannot be saved: the record has no field for it.")});
    EXPECT_EQ(Saves("PrgProc_SG_Cloud_InsertUpdatePProduct"), 0);
    EXPECT_EQ(group, QStringLiteral("Tools")) << "the pick stays in the form";
    EXPECT_TRUE(visible && postEnabled);
}

// C1 has no first name stored, so its form must show the field empty, while a new record opened
// from the same list gets Ada. Filling the default into a stored record would write it to the
// table at the next post.
TEST_F(RecordDetailPosting, AStoredRecordShowsWhatItHoldsNotTheDefaultsOfANewOne) {
    QString stored, fresh;
    Run(QLatin1String(kOpenCustomers), {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("C1"));
            stored = Text(form, "Customer_FirstName");
            Type(form, "Customer_Name", QStringLiteral("Acme Ltd"));
            Post(form);
            fresh = Text(Edit(list, QString()), "Customer_FirstName");
        }});
    EXPECT_EQ(stored, QString());
    EXPECT_EQ(fresh, QStringLiteral("Ada"));
    EXPECT_EQ(Boxes, QStringList());
    EXPECT_EQ(Str(Row("Customers", "Customer_GUID", "C1"), "Customer_Name"), "Acme Ltd");
}

} // namespace
} // namespace kv::test
