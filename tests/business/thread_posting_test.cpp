// Posting from the thread form reached from a products list: the written
// thread in the stand-in's table (pictures, place, links, the row a hook
// changed), the four hooks and their cancelling, and what a failed save or
// upload leaves: the form open with its input, Post enabled, nothing lost.

#include "tests/business/thread_form_fixture.h"

#include "cloud/business_procedures.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_inputs.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/image.h"
#include "platform/ui/memo.h"
#include "tests/business/typed_number_cases.h"
#include "wrappers/ui/pro_family.h"

namespace kv::test {
namespace {

// Posts threads through the real form and checks the result from outside: the rows in the
// service's tables, the JSON that was sent, and the marks, questions and message boxes recorded on
// the way. A test works the form inside the callback it gives to OnThreadForm, copies what it
// needs into locals, and checks them once the callback is done. The helpers here tie the two
// halves together: the code typed into the form is the key by which the written row is found
// again. Answers to questions must be queued, and old marks and boxes dropped, before Post runs.
class ThreadPosting : public ThreadFormTest {
protected:
    // A new thread typed into the form.
    static void TypeNewThread(TFrmThread* form) {
        // This code is the key NewThread searches for, so the two must change together.
        form->Thread_Code->SetText(QStringLiteral("N-1"));
        form->Thread_Quantity->SetText(QStringLiteral("4"));
        form->Thread_Value_Str->SetText(QStringLiteral("typed"));
        form->Thread_Value_Text->SetText(QStringLiteral("a note"));
    }
    // Gives the first row with the typed code, or a null JSON value when there is none; tests read
    // that null as "nothing was written".
    nlohmann::json NewThread() const {
        // The default is a JSON null, not a string, so a row whose code is missing or null simply
        // fails the comparison instead of throwing a type error.
        for (const auto& row : Table("t_Threads"))
            if (row.value("Thread_Code", nlohmann::json()) == "N-1") return row;
        return nlohmann::json();
    }
    int ThreadCount() const { return int(Table("t_Threads").size()); }
    // The names the stand-in gave the uploads, in order.
    QStringList Uploaded() const {
        // The log is walked in call order, so index 0 is the first upload. A test can then expect
        // that name at the matching place in the thread's picture list.
        QStringList out;
        for (const auto& c : World->Calls())
            if (c.value("op", "") == "upload") out << QString::fromStdString(c.value("stored", ""));
        return out;
    }
    // Gives strings without quotes and everything else as JSON text: the number 4 and the string
    // "4" both read "4". A missing or null column reads "null", so a check against "" asks for a
    // really empty string.
    static std::string Text(const nlohmann::json& row, const char* column) {
        const auto value = row.value(column, nlohmann::json());
        return value.is_string() ? value.get<std::string>() : value.dump();
    }
};

TEST_F(ThreadPosting, ANewThreadWithoutPicturesIsWrittenWithOOOAndTheListRefreshes) {
    // Each flag starts at the opposite of what is expected, so a callback that never ran fails the
    // test.
    bool hidden = false, postEnabled = true, success = false;
    int listLoads = 0;
    QString marks;
    OnThreadForm([&](TFrmThread* form) {
        TypeNewThread(form);
        // The result is dropped on purpose: marks made before this point would otherwise stand in
        // front of the exact sequence compared below.
        TakeMarks();
        // The count before Post is taken off the count after it, so loads of the list made while
        // opening the form do not matter. With 2 loads before and 3 after, the result is 1.
        listLoads = int(Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts").size());
        Post(form);
        marks = TakeMarks();
        success = form->ThreadSuccessScreen && !form->ThreadFailedScreen;
        hidden = !form->Visible();
        postEnabled = form->BtnPostThread->Enabled();
        listLoads = int(Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts").size()) - listLoads;
    });
    const nlohmann::json row = NewThread();
    ASSERT_FALSE(row.is_null()) << Table("t_Threads").dump();
    EXPECT_EQ(Text(row, "Thread_Images_List"), "000");
    EXPECT_EQ(Text(row, "Rec_Reference_GUID"), "P1") << "the list's record owns the thread";
    EXPECT_EQ(Text(row, "Thread_Product_GUID"), "P1") << "the tapped record";
    EXPECT_EQ(Text(row, "Thread_Customer_GUID"), "");
    EXPECT_EQ(Text(row, "Thread_Value_Str"), "typed");
    EXPECT_EQ(Text(row, "Thread_Value_Text"), "a note") << "the memo as typed";
    EXPECT_EQ(Text(row, "Thread_Quantity"), "4");
    // TypeNewThread never fills this column, so the 7 shows that what the hook changed in the row
    // reached the service.
    EXPECT_EQ(Text(row, "Thread_Value_Integer"), "7") << "the row as OnProcesskEvent left it";
    EXPECT_EQ(Text(row, "Rec_Location"), "0|0");
    EXPECT_EQ(Text(row, "Rec_UpLocation"), "0|0");
    EXPECT_NE(Text(row, "Thread_GUID"), "") << "the service names a new thread";
    EXPECT_EQ(marks, QStringLiteral("post before;post data;post process;post after;"));
    EXPECT_EQ(ScriptErrors, QStringList());
    // The exact list also fails on a second or a longer wait.
    EXPECT_EQ(ThreadSleeps(), QStringList{QStringLiteral("sleep 1500")});
    EXPECT_TRUE(success);
    EXPECT_EQ(listLoads, 1) << "the list's refresh button";
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(postEnabled) << "until the form is shown again";
    EXPECT_EQ(SavedThreadJson().size(), 1);
}

TEST_F(ThreadPosting, StoredPicturesAndANewOneArePostedInListOrderAndTheNewOneIsStored) {
    const QString file = PictureFile("green.jpg", Qt::green);
    QStringList names;
    const int threads = ThreadCount();
    OnThreadForm([&](TFrmThread* form) {
        form->BtnFirstThread->Click();
        ChoosePicture(form, file);
        // Keeps the part before the first semicolon; an entry without one comes back whole. The
        // stored pictures are thus compared by their number and the new one by its local path.
        for (int i = 0; i < form->FImageList->Count(); ++i) names << form->FImageList->Strings(i).section(';', 0, 0);
        // The opened thread has a stored place and no new one is given, so Post will ask about it.
        // The answer has to be waiting before Post is called.
        Dialogs.Answer(mrNo);
        Post(form);
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("7"), QStringLiteral("8"), file}));
    // Stops the test here unless there is exactly one upload, since element 0 is read below.
    ASSERT_EQ(Uploaded().size(), 1);
    const nlohmann::json row = Thread("H2");
    // The new entry was a local path in the form's list. In the written row that path has given
    // way to the stored name, behind 7 and 8, whose order is kept.
    EXPECT_EQ(QString::fromStdString(Text(row, "Thread_Images_List")), QStringLiteral("7,8,") + Uploaded()[0]);
    EXPECT_EQ(Text(row, "Thread_Code"), "O-2") << "the stored thread edited, not a new one";
    EXPECT_EQ(ThreadCount(), threads);
    // Adds 1 for each row that has both the right owner and the right name, so a picture stored
    // twice fails the check just as a missing one does.
    int stored = 0;
    for (const auto& picture : Table("t_MetaFiles"))
        stored += picture.value("Owner_GUID", "") == "H2" &&
                  picture.value("MetaFile_Name", "") == Uploaded()[0].toStdString();
    EXPECT_EQ(stored, 1) << "the upload is the thread's third picture";
}

TEST_F(ThreadPosting, EditingAStoredPlaceWithNoNewOneAsksBeforeOverwritingIt) {
    const struct {
        TModalResult Answer;
        const char* Place;
    } rows[] = {{mrNo, "41,0082|28,9784"}, {mrYes, "0|0"}};
    // No keeps the stored place, so the second row finds it again.
    for (const auto& r : rows) {
        // Drops the first round's question, so that the exact list below proves one question per
        // post.
        Dialogs.Clear();
        OnThreadForm([&](TFrmThread* form) {
            form->BtnFirstThread->Click();
            Dialogs.Answer(r.Answer);
            Post(form);
        });
        EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("New Location Is Empty, Overwrite Current Location?")});
        EXPECT_EQ(Text(Thread("H2"), "Rec_Location"), r.Place);
        // The answer bears on Rec_Location alone; this column reads the same in both rounds.
        EXPECT_EQ(Text(Thread("H2"), "Rec_UpLocation"), "0|0");
    }
}

// The number in FGlobalVariableInteger picks the hook that cancels, from 1 to 4 in the order of
// the marks. Hooks 1 and 2 stop the post before anything is saved and a box says so; 3 ends in the
// failure overlay; 4 comes too late to prevent the save and just keeps the form open.
TEST_F(ThreadPosting, EachHookThatCancelsStopsThePostAndLeavesPostEnabled) {
    const struct {
        int Cancel;
        const char* Marks;
        // Saved is measured by the growth of the table, Failure by the overlay, Told by the
        // message box. Hooks 1 to 3 leave Post enabled for another try; after hook 4 the thread is
        // already written and Post stays disabled.
        bool Saved, Failure, Visible, PostEnabled, Told;
    } rows[] = {
        {1, "post before;", false, false, true, true, true},
        {2, "post before;post data;", false, false, true, true, true},
        // The task's hook: the failure overlay says it.
        {3, "post before;post data;post process;post after;", false, true, true, true, false},
        // After a save the after hook keeps the form open, as its own choice.
        {4, "post before;post data;post process;post after;", true, false, true, false, false},
    };
    for (const auto& r : rows) {
        // Counted anew for each round, because only the difference tells whether this round wrote
        // a row.
        const int before = ThreadCount();
        QString marks;
        bool failure = false, visible = false, postEnabled = false, typed = false;
        Boxes.clear();
        OnThreadForm([&](TFrmThread* form) {
            TypeNewThread(form);
            // Set after the form has been opened and filled, and put back to 0 at the end of the
            // round, so that the cancelling is confined to the post itself.
            AppObject()->FGlobalVariableInteger = r.Cancel;
            // An overlay from an earlier round would look like a failure of this one. With the
            // pointer cleared first, a non-null value after Post means that this post made it.
            FreeAndNil(form->ThreadFailedScreen);
            TakeMarks();
            Post(form);
            marks = TakeMarks();
            failure = form->ThreadFailedScreen != nullptr;
            visible = form->Visible();
            postEnabled = form->BtnPostThread->Enabled();
            typed = form->Thread_Code->Text() == u"N-1";
        });
        EXPECT_EQ(marks, QLatin1String(r.Marks)) << r.Cancel;
        EXPECT_EQ(ThreadCount() - before, r.Saved ? 1 : 0) << r.Cancel;
        EXPECT_EQ(failure, r.Failure) << r.Cancel;
        EXPECT_EQ(visible, r.Visible) << r.Cancel;
        EXPECT_EQ(postEnabled, r.PostEnabled) << r.Cancel;
        EXPECT_TRUE(typed) << r.Cancel;
        EXPECT_EQ(Boxes, r.Told ? QStringList{QStringLiteral(
                                      "Not saved: the project's script THREADS.SCRIPT.BtnPost stopped it.")}
                                : QStringList())
            << r.Cancel;
        // Without this the next round would open its form with the old number still in place, and
        // the last round would leave 4 behind.
        AppObject()->FGlobalVariableInteger = 0;
    }
}

TEST_F(ThreadPosting, AFailedSaveKeepsTheFormOpenWithItsInputAndATryAgainSendsOneThread) {
    // The fault is spent after one matching call: the first save is answered with result 0, the
    // second goes through normally.
    World->Faults(R"([{"match":"PrgProc_SG_Cloud_InsertUpdatePThread","result_id":0,"times":1}])");
    bool failure = false, visible = false, postEnabled = false, hiddenAfterRetry = false;
    QString code;
    OnThreadForm([&](TFrmThread* form) {
        TypeNewThread(form);
        Post(form);
        failure = form->ThreadFailedScreen != nullptr && form->ThreadSuccessScreen == nullptr;
        visible = form->Visible();
        postEnabled = form->BtnPostThread->Enabled();
        code = form->Thread_Code->Text();
        // Nothing is typed again, so this post can succeed only with the input the form kept from
        // the failed one.
        Post(form);
        hiddenAfterRetry = !form->Visible();
    });
    EXPECT_TRUE(failure);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(postEnabled);
    EXPECT_EQ(code, QStringLiteral("N-1"));
    EXPECT_TRUE(hiddenAfterRetry);
    EXPECT_EQ(ThreadSleeps(), QStringList{QStringLiteral("sleep 1500")}) << "the failure waits for nothing";
    // Both attempts were sent, the failed one first; the size is asserted because the second is
    // parsed next.
    const QStringList sent = SavedThreadJson();
    ASSERT_EQ(sent.size(), 2);
    // Were the failed attempt's row left in the form's data, the second message would hold two
    // records and the thread could be written twice.
    const std::unique_ptr<TKvJSONQuery> retry(JsonToQuery(sent[1]));
    EXPECT_EQ(retry->RecordCount(), 1) << "the try again holds the one new row";
}

TEST_F(ThreadPosting, AFailedUploadStopsThePostAndKeepsThePictures) {
    // No count is given, so the fault is not used up by the first upload.
    World->Faults(R"([{"match":"/upload/","status":500}])");
    const QString file = PictureFile("green.jpg", Qt::green);
    QStringList names;
    bool failure = false, postEnabled = false;
    OnThreadForm([&](TFrmThread* form) {
        TypeNewThread(form);
        ChoosePicture(form, file);
        Post(form);
        // Entries are taken whole here: the picture must still be listed under its local path,
        // ready for another upload.
        for (int i = 0; i < form->FImageList->Count(); ++i) names << form->FImageList->Strings(i);
        failure = form->ThreadFailedScreen != nullptr;
        postEnabled = form->BtnPostThread->Enabled();
    });
    EXPECT_EQ(SavedThreadJson(), QStringList()) << "nothing saved";
    EXPECT_TRUE(NewThread().is_null());
    EXPECT_EQ(names, QStringList{file});
    EXPECT_TRUE(failure);
    EXPECT_TRUE(postEnabled);
}

// Runs the six typed texts under both locales. The form's price edit takes the comma as decimal
// mark in either language, so "3,5" is 3.5 in both, while "3.5" is 3.5 in English and refused in
// Turkish.
TEST_F(ThreadPosting, APriceIsPostedAsTypedOrRefusedSayingWhyInTurkishAndEnglish) {
    // Runs on across both locales, giving P-1 to P-12, so a row found by its code belongs to the
    // present case and not to an earlier one.
    int n = 0;
    for (const TTypedLocale& locale : kTypedLocales) {
        // The pin must live as long as the inner loop: its destructor puts the old separators back
        // and sets the language to English.
        TTypedLocalePin pin(locale);
        for (const TTypedNumberCase& c : TypedNumberCases(locale, true)) {
            SCOPED_TRACE(std::string(locale.Language) + " \"" + c.Text + "\"");
            const QString text = QString::fromLatin1(c.Text);
            const QString code = QStringLiteral("P-%1").arg(++n);
            QString shown;
            bool visible = false, postEnabled = false;
            Boxes.clear();
            // Earlier cases have already sent threads, so a refusal is proved by a count that does
            // not grow.
            const int saves = int(SavedThreadJson().size());
            OnThreadForm([&](TFrmThread* form) {
                form->Thread_Code->SetText(code);
                // "abc" is set directly, since a number edit lets no letters in; the other texts
                // are typed key by key and pass through the edit's filter.
                EnterTypedNumber(form, form->Thread_Price, text);
                Post(form);
                shown = form->Thread_Price->Text();
                visible = form->Visible();
                postEnabled = form->BtnPostThread->Enabled();
            });
            nlohmann::json row;
            for (const auto& r : Table("t_Threads"))
                if (r.value("Thread_Code", nlohmann::json()) == code.toStdString()) row = r;
            if (c.Outcome == TTypedNumberCase::Refused) {
                EXPECT_EQ(int(SavedThreadJson().size()), saves) << "nothing is sent";
                EXPECT_EQ(Boxes,
                          QStringList{NotANumberMessage(text, QStringLiteral("Price"), QStringLiteral(","))});
                EXPECT_TRUE(visible && postEnabled) << "the form stays as it was";
                EXPECT_EQ(shown, text);
            } else {
                ASSERT_FALSE(row.is_null()) << Boxes.join(u'|').toStdString();
                EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
                // Compared as a JSON value, so a price sent as the text "3.5" would fail. For a
                // blank input both null and 0 are accepted.
                const nlohmann::json price = row.value("Thread_Price", nlohmann::json());
                if (c.Outcome == TTypedNumberCase::Number) {
                    EXPECT_EQ(price, nlohmann::json(c.Value));
                } else {
                    EXPECT_TRUE(price.is_null() || price == nlohmann::json(0)) << price.dump();
                }
            }
        }
    }
}

TEST_F(ThreadPosting, AStoredThreadPostedUnchangedKeepsEveryValueInEitherLocale) {
    // Values a two-decimal display would round, and a multi-line note.
    ASSERT_TRUE(SaveThread(QStringLiteral(
        R"([{"Thread_GUID":"H2","Thread_Price":4.125,"Thread_Amount":1234.5678,"Thread_Value_Text":"one\r\ntwo"}])")));
    // Read once, before both rounds. The second locale is thus compared with the original values,
    // and a small change made by the first round cannot become the new standard.
    const nlohmann::json stored = Thread("H2");
    for (const TTypedLocale& locale : kTypedLocales) {
        SCOPED_TRACE(locale.Language);
        TTypedLocalePin pin(locale);
        OnThreadForm([&](TFrmThread* form) {
            form->BtnFirstThread->Click();
            // No keeps the stored place, which is one of the columns compared below.
            Dialogs.Answer(mrNo);
            Post(form);
        });
        const nlohmann::json after = Thread("H2");
        // The values are compared as JSON, so a number that comes back as a string counts as a
        // change.
        for (const char* column :
             {"Thread_Code", "Thread_Quantity", "Thread_Price", "Thread_Amount", "Thread_Value_Str",
              "Thread_Value_Text", "Thread_Task_GUID", "Thread_Customer_GUID", "Thread_Product_GUID",
              "Thread_Date", "Rec_Location"})
            EXPECT_EQ(after.value(column, nlohmann::json()), stored.value(column, nlohmann::json()))
                << column;
    }
}

} // namespace
} // namespace kv::test
