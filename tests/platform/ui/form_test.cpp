// Forms: the two phases of creation, showing and hiding with their events,
// the close query and the close actions, modal runs, the active form and
// the screen's list of forms.

#include "platform/rtl/method_table.h"
#include "platform/rtl/threads.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/screen.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A form that logs its events.
class TLoggingForm : public TForm {
    KV_OBJECT(TLoggingForm, TForm)
public:
    using TForm::TForm;
    // One letter for each event in the order they arrive, so a test can compare a whole sequence
    // at once.
    QStringList Log;
    bool AllowClose = true;
    // Used only when SetAction is true. Otherwise the handler leaves the action it was handed, and
    // the test sees the form's own default.
    TCloseAction Action = caHide;
    bool SetAction = false;

    void Hook() {
        // MakeForm calls Hook after Create has returned, when the creation event is already over.
        // That is why no expected log contains "C".
        OnCreate = TNotifyEvent::Bind<&TLoggingForm::Note<'C'>>(this);
        OnShow = TNotifyEvent::Bind<&TLoggingForm::Note<'S'>>(this);
        OnHide = TNotifyEvent::Bind<&TLoggingForm::Note<'H'>>(this);
        OnActivate = TNotifyEvent::Bind<&TLoggingForm::Note<'A'>>(this);
        OnDeactivate = TNotifyEvent::Bind<&TLoggingForm::Note<'D'>>(this);
        OnCloseQuery = TCloseQueryEvent::Bind<&TLoggingForm::Query>(this);
        OnClose = TCloseEvent::Bind<&TLoggingForm::Closing>(this);
    }
    // Each letter gives a separate member function with the signature of a notify event, so one
    // body serves five events.
    template <char C> void Note(TObject*) { Log << QString(QChar(C)); }
    void Query(TObject*, bool& canClose) {
        Log << QStringLiteral("Q");
        // The answer travels back through the reference; false stops the close before OnClose is
        // raised.
        canClose = AllowClose;
    }
    void Closing(TObject*, TCloseAction& action) {
        Log << QStringLiteral("X");
        if (SetAction) action = Action;
    }
};

// Made with both phases, its resource wires OnCreate.
class TResourceForm : public TForm {
    KV_OBJECT(TResourceForm, TForm)
public:
    using TForm::TForm;
    QString CaptionAtCreate;
    // Copies the caption at the moment the event runs. An empty copy would mean that OnCreate came
    // before the resource was read.
    void FormCreate(TObject*) { CaptionAtCreate = Caption(); }
};
// Makes the method findable by name, which the resource line "OnCreate = FormCreate" needs.
KV_METHOD_ADDRESS(TResourceForm, FormCreate);

// The form has no owner, so the caller must free it. Most tests hand it to a unique_ptr, while the
// caFree test lets the form go by itself.
TLoggingForm* MakeForm() {
    auto* f = TCommonCustomForm::Create<TLoggingForm>(nullptr);
    f->Hook();
    return f;
}

TEST(Form, ResourcesAreReadBeforeOnCreateRuns) {
    // Registered before the form is created, since Create looks up the design by class while it
    // builds the form.
    RegisterFormResource(TResourceForm::StaticClass(), QStringLiteral("object ResourceForm: TResourceForm\n"
                                                                      "  Caption = 'Designed'\n"
                                                                      "  ClientHeight = 120\n"
                                                                      "  ClientWidth = 240\n"
                                                                      "  OnCreate = FormCreate\n"
                                                                      "end\n"));
    auto* form = TCommonCustomForm::Create<TResourceForm>(nullptr);
    EXPECT_EQ(form->CaptionAtCreate, QStringLiteral("Designed"));
    EXPECT_EQ(form->ClientWidth(), 240);
    // The name comes from the first line of the resource, not from the class name.
    EXPECT_EQ(form->Name(), QStringLiteral("ResourceForm"));
    // CreateNew reads nothing.
    auto* bare = new TResourceForm(nullptr, 0);
    // Plain new does not run the second phase, so the test calls it by hand. The caption is still
    // empty afterwards, so this phase reads no design either.
    bare->AfterConstruction();
    EXPECT_EQ(bare->Caption(), QString());
    TObject::Free(form);
    TObject::Free(bare);
}

TEST(Form, EveryShowRaisesOnShowAndActivates) {
    std::unique_ptr<TLoggingForm> form(MakeForm());
    form->Show();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Screen()->ActiveForm(), form.get());
    form->Show(); // already shown: only brought forward
    form->Hide();
    form->Show();
    // Three calls to Show give only two "S", "A" pairs, because the second call found the form
    // visible. Hiding logs "H" before "D".
    EXPECT_EQ(form->Log, (QStringList{"S", "A", "H", "D", "S", "A"}));
    form->Hide();
}

TEST(Form, HidingTheActiveFormActivatesThePreviousOne) {
    std::unique_ptr<TLoggingForm> first(MakeForm());
    std::unique_ptr<TLoggingForm> second(MakeForm());
    first->Show();
    second->Show();
    EXPECT_EQ(Screen()->ActiveForm(), second.get());
    // Showing the second form deactivates the first without hiding it, so there is a "D" but no
    // "H".
    EXPECT_EQ(first->Log, (QStringList{"S", "A", "D"}));
    second->Hide();
    EXPECT_EQ(Screen()->ActiveForm(), first.get());
    EXPECT_EQ(first->Log.back(), QStringLiteral("A"));
    first->Hide();
    // Holds only when no other test has left a form showing, which is why the tests here hide
    // their forms before they end.
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
}

TEST(Form, TheCloseQueryCanRefuseAndTheCloseActionDecides) {
    std::unique_ptr<TLoggingForm> form(MakeForm());
    form->Show();
    // Drops the "S" and "A" of the first Show so that the log holds the closing events only.
    form->Log.clear();
    form->AllowClose = false;
    form->Close();
    EXPECT_TRUE(form->Visible());
    // A refusal ends the attempt at the query: no "X", so OnClose never ran.
    EXPECT_EQ(form->Log, (QStringList{"Q"}));
    form->AllowClose = true;
    form->Close();
    // Left alone, the action hides the form and keeps it.
    EXPECT_FALSE(form->Visible());
    // The log was not cleared in between. The first "Q" is the refused attempt, and "Q", "X", "H",
    // "D" belong to the second.
    EXPECT_EQ(form->Log, (QStringList{"Q", "Q", "X", "H", "D"}));
    form->Show();
    form->SetAction = true;
    form->Action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible()) << "caNone keeps it open";
    // Close would leave the form open again with caNone, so Hide is used, which does not depend on
    // the close action.
    form->Hide();
}

// Held by a plain pointer, because the form frees itself and a unique_ptr would free it a second
// time.
TEST(Form, ClosingWithCaFreeFreesTheFormAfterTheHandlerReturned) {
    TLoggingForm* form = MakeForm();
    form->SetAction = true;
    form->Action = caFree;
    form->Show();
    // Taken while the form exists, so the count must be exactly one lower once it is gone.
    const int before = Screen()->FormCount();
    form->Close();
    EXPECT_TRUE(IsLiveObject(form)) << "still alive while the closing code runs";
    // The release waits in the message queue until here. From this point the pointer may only be
    // passed to IsLiveObject, not followed.
    Application()->ProcessMessages();
    EXPECT_FALSE(IsLiveObject(form));
    EXPECT_EQ(Screen()->FormCount(), before - 1);
}

TEST(Form, ShowModalReturnsTheModalResultSetByAHandler) {
    std::unique_ptr<TLoggingForm> form(MakeForm());
    // ShowModal does not return until the run ends, so whatever ends it must be queued first.
    // ForceQueue defers the call even on the main thread, and the modal loop then runs it.
    TThread::ForceQueue(nullptr, [&] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Visible());
    // Setting a modal result takes the same way out as Close: query, close event, hide,
    // deactivate.
    EXPECT_EQ(form->Log, (QStringList{"S", "A", "Q", "X", "H", "D"}));
    // Close on a modal form answers mrCancel.
    TThread::ForceQueue(nullptr, [&] { form->Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // A refused close query keeps the modal run going.
    form->AllowClose = false;
    int asked = 0;
    // A named std::function, because the step queues itself again. It is captured by reference and
    // so has to outlive the modal run.
    std::function<void()> tryClose = [&] {
        form->SetModalResult(mrYes);
        // The first attempt counts 1, leaves AllowClose false and queues another, so the query
        // refuses it. The second counts 2 and allows the close, and the run ends with mrYes.
        if (++asked == 2)
            form->AllowClose = true;
        else
            TThread::ForceQueue(nullptr, tryClose);
    };
    TThread::ForceQueue(nullptr, tryClose);
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_EQ(asked, 2);
}

// Counts the windows Qt tells they are blocked by a modal window.
class TBlockWatch : public QObject {
public:
    // A filter on the application object sees the events of the objects in its thread, so the
    // forms need no hook of their own.
    TBlockWatch() { qApp->installEventFilter(this); }
    bool Blocked(const TCommonCustomForm* form) const {
        QWidget* window = form->Window();
        // The events are counted per receiver, and a form has two possible ones, its widget and
        // its native window, so both counts are added. An unknown key counts as 0.
        return FBlocked.value(window) + FBlocked.value(window->windowHandle()) > 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) ++FBlocked[watched];
        // Counting down rather than clearing keeps a window blocked while a second modal window
        // still holds it.
        if (event->type() == QEvent::WindowUnblocked) --FBlocked[watched];
        // False lets every event go on to its receiver; the watch only listens.
        return false;
    }

private:
    QHash<QObject*, int> FBlocked;
};

TEST(Form, AFormShownDuringAModalRunIsUsableAndTheFormsBeforeAreNot) {
    std::unique_ptr<TLoggingForm> modal(MakeForm()), before(MakeForm()), during(MakeForm());
    // Set up before any form is shown, so that no blocking event is missed.
    TBlockWatch watch;
    before->Show();
    // Both start as the opposite of what is expected, so the test also fails if the queued step
    // never ran.
    bool beforeBlocked = false, duringBlocked = true;
    TThread::ForceQueue(nullptr, [&] {
        during->Show();
        // The show leaves work in the queue. Reading the counts before it has run could give the
        // state from before.
        EXPECT_TRUE(test::SpinUntilHandedOverRan()); // what the show posted
        beforeBlocked = watch.Blocked(before.get());
        duringBlocked = watch.Blocked(during.get());
        during->Hide();
        modal->SetModalResult(mrOk);
    });
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_TRUE(beforeBlocked);
    EXPECT_FALSE(duringBlocked);
    // Shown again without a modal run, it belongs to no other form.
    during->Show();
    EXPECT_EQ(during->Window()->windowHandle()->transientParent(), nullptr);
    during->Hide();
    before->Hide();
}

TEST(Form, AHiddenModalFormEndsItsRunWithItsCurrentResult) {
    std::unique_ptr<TLoggingForm> form(MakeForm());
    TThread::ForceQueue(nullptr, [&] { form->Hide(); });
    // Hiding sets no result, so the run returns mrNone, unlike Close, which gives mrCancel.
    EXPECT_EQ(form->ShowModal(), mrNone);
    // A visible form cannot be made modal.
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
    form->Hide();
}

TEST(Form, NestedModalRunsStackAndUnwindInOrder) {
    std::unique_ptr<TLoggingForm> outer(MakeForm());
    std::unique_ptr<TLoggingForm> inner(MakeForm());
    QStringList order;
    TThread::ForceQueue(nullptr, [&] {
        // Queued before the inner ShowModal blocks, so it is the inner loop that runs it and ends
        // the inner run with mrNo.
        TThread::ForceQueue(nullptr, [&] { inner->SetModalResult(mrNo); });
        order << QString::number(inner->ShowModal());
        // Reached only when the inner run has returned, so the list gets mrNo first and mrYes
        // after it.
        outer->SetModalResult(mrYes);
    });
    order << QString::number(outer->ShowModal());
    EXPECT_EQ(order, (QStringList{QString::number(mrNo), QString::number(mrYes)}));
}

TEST(FormDeathTest, ClosingTheMainFormEndsTheProgram) {
    // This style starts the test program afresh for the child process instead of continuing from a
    // fork of the running one, with its windows and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process, so ending the application does not touch the other tests.
    // It exits with 0 only if the application is terminated, the form is its main form and the
    // form is hidden; otherwise it exits with 1.
    EXPECT_EXIT(
        {
            // The first form the application makes is its main form.
            TLoggingForm* main = Application()->CreateForm<TLoggingForm>();
            main->Hook();
            TThread::ForceQueue(nullptr, [main] { main->Close(); });
            Application()->Run();
            std::exit(
                Application()->Terminated() && Application()->MainForm() == main && !main->Visible() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Form, ACloseQueryThatAsksTheUserFollowsTheAnswer) {
    TAnsweringDialogs dialogs;
    std::unique_ptr<TLoggingForm> form(MakeForm());
    // Showing a dialog from inside the query nests it in the closing of the form, which has to
    // wait for the answer.
    auto ask = [&](TObject*, bool& canClose) {
        canClose = MessageDlg(QStringLiteral("Leave the form?"), TMsgDlgType::mtConfirmation,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) == mrYes;
        // Refused: the run goes on, and the user tries again.
        if (!canClose) TThread::ForceQueue(nullptr, [&] { form->SetModalResult(mrOk); });
    };
    // Replaces the query bound by Hook. The event is given the lambda's address, so the lambda
    // must live as long as the form can still ask.
    form->OnCloseQuery = TCloseQueryEvent::Callable(&ask);
    // Taken in order: the first attempt gets No, stays open and queues another, and that one gets
    // Yes and ends the run with mrOk.
    dialogs.Answer(mrNo);
    dialogs.Answer(mrYes);
    TThread::ForceQueue(nullptr, [&] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(dialogs.Texts(), (QStringList{"Leave the form?", "Leave the form?"}));
}

} // namespace
