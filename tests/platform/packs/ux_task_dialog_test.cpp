// The task dialog: its question and button captions go to the dialog
// service, and the button pressed comes back numbered from 100.
#include "platform/packs/ux_task_dialog.h"
#include "platform/ui/dialog_answers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

TEST(UxTaskDialog, ThePressedCustomButtonReachesTheHandlerNumberedFromAHundred) {
    TAnsweringDialogs dialogs;
    TUxTaskDialog dialog(nullptr);
    dialog.Title = QStringLiteral("Kavrena");
    dialog.Content = QStringLiteral("Leave?");
    dialog.CustomButtons = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Later")};
    QList<int> pressed;
    auto onClick = [&](TObject* sender, TModalResult button) {
        EXPECT_EQ(sender, &dialog);
        pressed << button;
    };
    dialog.OnDialogButtonClick = TUxTaskDialogButtonClickEvent::Callable(&onClick);

    dialogs.Answer(101);
    EXPECT_TRUE(dialog.Execute());
    // Unanswered, the first button is taken, as a message dialog takes its first.
    EXPECT_TRUE(dialog.Execute());
    // Closed without a button: no handler.
    dialogs.Answer(mrCancel);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.ModalResult(), mrCancel);

    EXPECT_EQ(pressed, (QList<int>{101, 100}));
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    const TDialogRequest& asked = dialogs.Requests()[0];
    EXPECT_EQ(asked.Kind, TDialogKind::dkTaskDialog);
    EXPECT_EQ(asked.Caption, QStringLiteral("Kavrena"));
    EXPECT_EQ(asked.Text, QStringLiteral("Leave?"));
    EXPECT_EQ(asked.CustomButtons, dialog.CustomButtons);
}

// The window a user sees: Escape closes it without an answer, and Return
// presses the default button.
TEST(UxTaskDialog, OnScreenEscapeAnswersNothingAndReturnPressesTheDefault) {
    TUxTaskDialog dialog(nullptr);
    dialog.Content = QStringLiteral("Delete?");
    dialog.CustomButtons = {QStringLiteral("Yes"), QStringLiteral("No")};
    int clicks = 0;
    auto onClick = [&](TObject*, TModalResult) { ++clicks; };
    dialog.OnDialogButtonClick = TUxTaskDialogButtonClickEvent::Callable(&onClick);
    const auto pressWhenShown = [](int key) {
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        // Never left waiting when the key does nothing.
        QTimer::singleShot(5000, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
    };
    pressWhenShown(Qt::Key_Escape);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
    EXPECT_EQ(clicks, 0);

    dialog.DefaultButton = FirstCustomButton + 1;
    pressWhenShown(Qt::Key_Return);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.ModalResult(), FirstCustomButton + 1) << "No, the default";
    EXPECT_EQ(clicks, 1);
}
