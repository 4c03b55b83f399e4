// The utility library's dialogs and text files: Yes/No answers, what runs
// after them, and file errors shown, not raised.

#include "platform/ui/dialog_answers.h"
#include "platform/ui/dialog_helpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

TEST(DialogHelpers, AskIsTrueOnlyForYes) {
    // Ask is not given this object; that it exists is enough for the questions to reach it. It
    // replies with the last Answer set and records each request.
    TAnsweringDialogs dialogs;
    const struct {
        TModalResult Answer;
        bool Yes;
    } rows[] = {{mrYes, true}, {mrNo, false}, {mrCancel, false}, {mrNone, false}};
    // Cancel and a dialog closed without an answer count as No.
    for (const auto& row : rows) {
        dialogs.Answer(row.Answer);
        EXPECT_EQ(Ask("Delete the record?"), row.Yes) << row.Answer;
    }
    ASSERT_EQ(dialogs.Requests().size(), 4u);
    const TDialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.Text, "Delete the record?");
    EXPECT_EQ(r.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(r.Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    // No is the default button, so pressing Enter by reflex does not confirm.
    EXPECT_EQ(r.DefaultButton, TMsgDlgBtn::mbNo);
}

TEST(DialogHelpers, AskAndDoRunsTheProcedureOfTheAnswerOnly) {
    TAnsweringDialogs dialogs;
    QStringList ran;
    auto yes = [&] { ran << "yes"; };
    auto no = [&] { ran << "no"; };
    dialogs.Answer(mrYes);
    AskAndDo("Go on?", yes, no);
    dialogs.Answer(mrNo);
    AskAndDo("Go on?", yes, no);
    // Cancel is not a No here: it runs neither procedure, unlike Ask, where both give false. Four
    // questions therefore leave just two entries.
    dialogs.Answer(mrCancel);
    AskAndDo("Go on?", yes, no);
    dialogs.Answer(mrNo);
    AskAndDo("Go on?", yes, nullptr); // an empty procedure is skipped
    EXPECT_EQ(ran, QStringList({"yes", "no"}));
}

TEST(DialogHelpers, TextFilesRoundTripAndShowTheirErrors) {
    TAnsweringDialogs dialogs;
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    EXPECT_EQ(LoadTextFile(file), "") << "no file";
    SaveTextFile(file, "one\r\ntwo");
    // Saving or loading adds a line break after the last line, so the text comes back one "\r\n"
    // longer than it was given.
    EXPECT_EQ(LoadTextFile(file), "one\r\ntwo\r\n");
    // Loading the absent file above gave an empty text without a message.
    EXPECT_TRUE(dialogs.Texts().isEmpty());

    // The folder does not exist, so the file cannot be created.
    SaveTextFile(dir.filePath("missing/folder/notes.txt"), "x");
    ASSERT_EQ(dialogs.Texts().size(), 1) << "the error is shown, not raised";
    EXPECT_FALSE(dialogs.Texts()[0].isEmpty());
}
