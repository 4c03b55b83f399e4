// The dialog service through its answering stand-in: what each dialog asks,
// the answers it gives back, the close handlers, file dialogs, calls from a
// worker thread, and the application's default report of an exception.

#include "platform/rtl/threads.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/file_dialogs.h"
#include "tests/support/ui_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kv;

namespace {

// Requests and answers run in call order. ShowMessage is recorded as request 0 and the three
// questions follow as 1 to 3, each taking the queued answer if there is one and a button of its
// own if not.
TEST(Dialogs, MessagesAndButtonDialogsAreRecordedAndAnswered) {
    TAnsweringDialogs dialogs;
    ShowMessage(QStringLiteral("Saved"));
    // Queued before the call, because MessageDlg returns its result directly. One answer serves
    // one dialog: "Delete?" gets mrNo, and the next question already falls back to its own
    // default, mrCancel.
    dialogs.Answer(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete?"), TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              mrNo);
    // Without an answer the default button (else the first shown) is taken.
    EXPECT_EQ(MessageDlg(QStringLiteral("Go on?"), TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0, TMsgDlgBtn::mbCancel),
              mrCancel);
    EXPECT_EQ(
        MessageDlg(QStringLiteral("Sure?"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
        mrYes);
    EXPECT_EQ(dialogs.Texts(), (QStringList{"Saved", "Delete?", "Go on?", "Sure?"}));
    // Index 1 is the "Delete?" question, since the plain message before it counts as a request
    // too.
    const TDialogRequest& r = dialogs.Requests()[1];
    EXPECT_EQ(r.Kind, TDialogKind::dkMessageDialog);
    EXPECT_EQ(r.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(r.Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
}

// The value goes in and out through the same variable, so the test follows it: "old" becomes "new"
// when confirmed, and stays "new" through the cancelled second call.
TEST(Dialogs, InputQueryWritesTheValueOnlyWhenConfirmed) {
    TAnsweringDialogs dialogs;
    QString value = QStringLiteral("old");
    dialogs.AnswerInput(true, {QStringLiteral("new")});
    EXPECT_TRUE(InputQuery(QStringLiteral("Name"), QStringLiteral("Your name:"), value));
    EXPECT_EQ(value, QStringLiteral("new"));
    dialogs.AnswerInput(false);
    EXPECT_FALSE(InputQuery(QStringLiteral("Name"), QStringLiteral("Your name:"), value));
    EXPECT_EQ(value, QStringLiteral("new"));
    EXPECT_EQ(dialogs.Requests()[0].Prompts, QStringList{QStringLiteral("Your name:")});
    // The request holds the value as it was when the dialog opened, so it still says "old" after
    // the variable has changed.
    EXPECT_EQ(dialogs.Requests()[0].Values, QStringList{QStringLiteral("old")});
    // No answer is queued here, and InputBox has no success flag, so the caller simply gets the
    // passed default back.
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QStringLiteral("?"), QStringLiteral("kept")),
              QStringLiteral("kept"));
}

// The handlers capture locals by reference and the results are checked right after each call with
// no messages processed in between, so a handler that ran later would fail the test.
TEST(Dialogs, TheServicesCloseHandlersRunBeforeTheCallReturns) {
    TAnsweringDialogs dialogs;
    TModalResult got = mrNone;
    // The queued answer wins over the default button: mbNo is passed below, yet the handler
    // receives mrYes.
    dialogs.Answer(mrYes);
    TDialogService::MessageDialog(QStringLiteral("Quit?"), TMsgDlgType::mtConfirmation,
                                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo, 0,
                                  [&](TModalResult r) { got = r; });
    EXPECT_EQ(got, mrYes);
    QStringList values;
    dialogs.AnswerInput(true, {QStringLiteral("stamp")});
    // The handler gets the result and the values together. A confirmed input arrives as mrOk with
    // one value for the one prompt.
    TDialogService::InputQuery(QStringLiteral(""), {QStringLiteral("Text:")}, {QString()},
                               [&](TModalResult r, const QStringList& v) {
                                   got = r;
                                   values = v;
                               });
    EXPECT_EQ(got, mrOk);
    EXPECT_EQ(values, QStringList{QStringLiteral("stamp")});
}

TEST(Dialogs, FileDialogsKeepTheChosenFiles) {
    TAnsweringDialogs dialogs;
    TSaveDialog save(nullptr);
    save.SetDefaultExt(QStringLiteral("png"));
    save.SetFileName(QStringLiteral("image.png"));
    save.SetFilter(QStringLiteral("PNG|*.png"));
    // A cancelled run must leave the dialog's file name as it was set, here "image.png".
    dialogs.AnswerFiles(false);
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), QStringLiteral("image.png"));
    dialogs.AnswerFiles(true, {QStringLiteral("/tmp/out.png")});
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), QStringLiteral("/tmp/out.png"));
    // Cancelled runs are recorded as well, so the confirmed save is request 1 and the open dialog
    // below is request 2.
    EXPECT_EQ(dialogs.Requests()[1].Kind, TDialogKind::dkSaveFile);
    EXPECT_EQ(dialogs.Requests()[1].DefaultExt, QStringLiteral("png"));

    TOpenDialog open(nullptr);
    // Set before Execute, because the request is filled in when the dialog runs and must show
    // MultiSelect.
    open.SetOptions({ofAllowMultiSelect});
    dialogs.AnswerFiles(true, {QStringLiteral("/a.jpg"), QStringLiteral("/b.bmp")});
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.Files()->Count(), 2);
    EXPECT_TRUE(dialogs.Requests()[2].MultiSelect);
}

// The worker stays inside ShowMessage until the main thread has answered, so the main thread must
// keep processing messages. Joining the worker first would leave both waiting for each other.
TEST(Dialogs, AWorkerWaitsWhileTheMainThreadShowsItsMessage) {
    TAnsweringDialogs dialogs;
    dialogs.Answer(mrOk);
    // Atomic because the worker writes it while the main thread polls it.
    std::atomic<bool> done{false};
    bool shownOnMain = false;
    dialogs.Answerer = [&](const TDialogRequest&) {
        // Evaluated on whichever thread runs the answerer, which is what the test wants to know.
        shownOnMain = IsMainThread();
        TDialogAnswer a;
        a.Result = mrOk;
        return a;
    };
    std::thread worker([&] {
        ShowMessage(QStringLiteral("from a worker"));
        // Reached only after ShowMessage has returned, so the loop below keeps serving the dialog
        // until it is finished.
        done = true;
    });
    while (!done) Application()->ProcessMessages();
    worker.join();
    EXPECT_TRUE(shownOnMain);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("from a worker")});
}

TEST(Dialogs, WithoutAHandlerTheApplicationShowsTheExceptionsMessage) {
    TAnsweringDialogs dialogs;
    // The application object outlives this test, so its handler is put aside here and restored
    // below.
    TExceptionEvent previous = Application()->OnException;
    Application()->OnException.Clear();
    try {
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    } catch (...) {
        // The call is given no exception object, so it has to stand inside the catch block, where
        // the exception is still the current one.
        Application()->HandleException(nullptr);
    }
    // Restored before the checks, because a failing ASSERT_EQ leaves the test at once and would
    // skip it.
    Application()->OnException = previous;
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Type, TMsgDlgType::mtError);
    // The report adds the closing full stop that the thrown message lacks.
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("'x' is not a valid integer value.")});
}

} // namespace
