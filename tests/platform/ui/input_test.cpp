// Mouse and keys as the form routes them, real Qt events on the window
// included, and exceptions of handlers reaching the application's handler.

#include "platform/ui/key_codes.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Records what reaches it.
class TProbe : public TRectangle {
public:
    using TRectangle::TRectangle;
    // Borrowed from the fixture and null until Probe() sets it. Each override writes through it
    // without a check, so a probe must get no events before that.
    QStringList* Log = nullptr;
    QString Tag;
    // The x and y logged are the ones this control was handed, so the log shows whether the form
    // made them local.
    void MouseDown(TMouseButton b, TShiftState s, float x, float y) override {
        TRectangle::MouseDown(b, s, x, y);
        *Log << QStringLiteral("%1.down(%2,%3)").arg(Tag).arg(x).arg(y);
    }
    // The base runs before the line is written. The tests expect "up" before "click", so Click()
    // has to come after this handler has returned, not from inside the base call.
    void MouseUp(TMouseButton b, TShiftState s, float x, float y) override {
        TRectangle::MouseUp(b, s, x, y);
        *Log << QStringLiteral("%1.up").arg(Tag);
    }
    void Click() override {
        TRectangle::Click();
        *Log << QStringLiteral("%1.click").arg(Tag);
    }
    void DblClick() override {
        TRectangle::DblClick();
        *Log << QStringLiteral("%1.dblclick").arg(Tag);
    }
    void DoMouseEnter() override {
        TRectangle::DoMouseEnter();
        *Log << QStringLiteral("%1.enter").arg(Tag);
    }
    void DoMouseLeave() override {
        TRectangle::DoMouseLeave();
        *Log << QStringLiteral("%1.leave").arg(Tag);
    }
};

// Where the window takes the mouse.
QWidget* Viewport(TCommonCustomForm* form) {
    // The form's window must be a QAbstractScrollArea: the cast gives null for anything else, and
    // the result is used unchecked. A scroll area takes its mouse events on the viewport, so the
    // tests send them there and not to the window itself.
    return qobject_cast<QAbstractScrollArea*>(form->Window())->viewport();
}

// Parent and owner are separate arguments because they can differ: the enter and leave test puts a
// probe inside a layout while the form owns it.
TProbe* Probe(TFmxObject* parent, TComponent* owner, const char* tag, QStringList* log, float x, float y,
              float w, float h) {
    auto* p = new TProbe(owner);
    p->SetParent(parent);
    p->SetBounds(x, y, w, h);
    p->Log = log;
    p->Tag = QString::fromLatin1(tag);
    return p;
}

struct Input : ::testing::Test {
    test::TFormFixture Form{200, 200};
    QStringList Log;
    // Goes straight to the form's methods, with no Qt event involved. The shift state names the
    // buttons held at that moment, so the press carries ssLeft and the release carries nothing.
    void Click(float x, float y) {
        Form->MouseDown(mbLeft, {ssLeft}, x, y);
        Form->MouseUp(mbLeft, {}, x, y);
    }
};

TEST_F(Input, TheTopmostHitTestableControlGetsThePointerInItsOwnCoordinates) {
    Probe(Form.get(), Form.get(), "below", &Log, 10, 10, 100, 100);
    TProbe* above = Probe(Form.get(), Form.get(), "above", &Log, 50, 50, 100, 100);
    // The point lies in both probes, which span 10 to 110 and 50 to 150. The one added later is on
    // top, and it sees 60 - 50 = 10 and 70 - 50 = 20.
    Click(60, 70);
    EXPECT_EQ(Log, (QStringList{"above.down(10,20)", "above.up", "above.click"}));
    Log.clear();
    above->SetHitTest(false);
    // The same point now falls through to the lower probe, whose origin is 10,10, hence 50,60.
    Click(60, 70);
    EXPECT_EQ(Log, (QStringList{"below.down(50,60)", "below.up", "below.click"}))
        << "HitTest off passes the click on";
    Log.clear();
    above->SetHitTest(true);
    above->SetEnabled(false);
    Click(60, 70);
    EXPECT_EQ(Log.first(), QStringLiteral("below.down(50,60)")) << "disabled controls take no clicks";
    // A click in empty space goes to the form's own events.
    Log.clear();
    // Callable() takes a pointer to the lambda, so the lambda needs a name here and cannot be a
    // temporary.
    auto formDown = [&](TObject*, TMouseButton, TShiftState, float x, float y) {
        Log << QStringLiteral("form.down(%1,%2)").arg(x).arg(y);
    };
    Form->OnMouseDown = TMouseEvent::Callable(&formDown);
    // Both probes end at x = 150 and start at y = 10 or lower down, so nothing is under this point
    // and the form reports it in its own coordinates.
    Click(190, 5);
    EXPECT_EQ(Log, (QStringList{"form.down(190,5)"}));
}

TEST_F(Input, AClickNeedsPressAndReleaseOnTheSameControl) {
    Probe(Form.get(), Form.get(), "a", &Log, 0, 0, 50, 50);
    Probe(Form.get(), Form.get(), "b", &Log, 100, 0, 50, 50);
    Form->MouseDown(mbLeft, {ssLeft}, 10, 10);
    // x = 110 is inside the second probe, which starts at 100. It gets the release although it
    // never saw the press, and neither of the two counts a click.
    Form->MouseUp(mbLeft, {}, 110, 10);
    EXPECT_EQ(Log, (QStringList{"a.down(10,10)", "b.up"}));
    // With AutoCapture the pressed control keeps the pointer.
    Log.clear();
    // The unchecked cast holds because the only control at this point is a probe.
    static_cast<TProbe*>(Form->ObjectAtPoint({10, 10}))->SetAutoCapture(true);
    Form->MouseDown(mbLeft, {ssLeft}, 10, 10);
    // The release is at the same place as before, but now goes to the pressed control. It lies
    // outside that control's 0 to 50, so no click follows.
    Form->MouseUp(mbLeft, {}, 110, 10);
    EXPECT_EQ(Log, (QStringList{"a.down(10,10)", "a.up"})) << "released outside: no click";
}

TEST_F(Input, EnterAndLeaveFollowThePointer) {
    Probe(Form.get(), Form.get(), "a", &Log, 0, 0, 50, 50);
    auto* parent = new TLayout(Form.get());
    parent->SetParent(Form.get());
    parent->SetBounds(100, 100, 100, 100);
    // The layout adds its own 100,100, so this probe covers 110 to 130 on the form both ways and
    // the move to 115,115 hits it. The layout is no probe and logs nothing itself.
    Probe(parent, Form.get(), "inner", &Log, 10, 10, 20, 20);
    Form->MouseMove({}, 10, 10);
    // Still inside the first probe: a second move there must not report another enter.
    Form->MouseMove({}, 20, 20);
    Form->MouseMove({}, 115, 115);
    // No further move tells the form that the pointer is gone, so this call has to send the leave
    // to the control last entered.
    Form->MouseLeave();
    EXPECT_EQ(Log, (QStringList{"a.enter", "a.leave", "inner.enter", "inner.leave"}));
}

TEST_F(Input, QtEventsOnTheWindowArriveAsTheFormsEvents) {
    Probe(Form.get(), Form.get(), "a", &Log, 0, 0, 50, 50);
    Form->Show();
    QWidget* window = Form->Window();
    // sendEvent delivers before it returns and does not take the event over, so an event on the
    // stack is enough. The buttons argument is the state after the change, which is why releases
    // pass NoButton.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(Form.get()), &e);
    };
    send(QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {5, 6}, Qt::NoButton);
    // Qt sends this event in place of a second press. The form turns it into a double click and
    // then a press, and the release after it gives only "up".
    send(QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {5, 6}, Qt::NoButton);
    EXPECT_EQ(Log, (QStringList{"a.down(5,6)", "a.up", "a.click", "a.dblclick", "a.down(5,6)", "a.up"}))
        << "the second press of a double click clicks no more";
    Form->Hide();
}

TEST_F(Input, KeysReachTheFormFirstThenTheFocusedControlAndPrintableKeysComeTwice) {
    TProbe* focusable = Probe(Form.get(), Form.get(), "f", &Log, 0, 0, 50, 50);
    focusable->SetCanFocus(true);
    struct TKey {
        std::uint16_t Key;
        QChar Char;
        QString Who;
    };
    std::vector<TKey> seen;
    // Key and character come by reference, so a handler can change what later receivers see. These
    // two handlers only record.
    auto formKey = [&](TObject*, std::uint16_t& key, QChar& ch, TShiftState) {
        seen.push_back({key, ch, "form"});
    };
    auto controlKey = [&](TObject*, std::uint16_t& key, QChar& ch, TShiftState) {
        seen.push_back({key, ch, "control"});
    };
    Form->OnKeyDown = TKeyEvent::Callable(&formKey);
    focusable->OnKeyDown = TKeyEvent::Callable(&controlKey);
    Click(10, 10); // a click focuses what can take the focus
    EXPECT_TRUE(focusable->IsFocused());
    Form->Show();
    // This press makes two rounds, first vkA with a null character, then key 0 with 'a'. Each
    // round visits the form and then the control, which fills entries 0 to 3.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(Form->Window(), &press);
    // F5 carries no text, so it makes one round, entries 4 and 5, and brings the total to six.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(Form->Window(), &f5);
    Form->Hide();
    // Stops the test here on a wrong count, as the lines below index into the vector.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].Key, vkA);
    EXPECT_TRUE(seen[0].Char.isNull());
    EXPECT_EQ(seen[0].Who, QStringLiteral("form"));
    EXPECT_EQ(seen[1].Who, QStringLiteral("control"));
    EXPECT_EQ(seen[2].Key, 0);
    EXPECT_EQ(seen[2].Char, QChar(u'a'));
    EXPECT_EQ(seen[4].Key, vkF5);
    // A form handler that clears the key keeps it from the control.
    seen.clear();
    auto swallow = [&](TObject*, std::uint16_t& key, QChar& ch, TShiftState) {
        seen.push_back({key, ch, "form"});
        key = 0;
    };
    Form->OnKeyDown = TKeyEvent::Callable(&swallow);
    // KeyDown() takes both by reference, so they must be variables. With the character null as
    // well, a key set to 0 leaves nothing to hand on, and one entry is recorded.
    std::uint16_t key = vkReturn;
    QChar none;
    Form->KeyDown(key, none, {});
    EXPECT_EQ(seen.size(), 1u);
}

TEST(KeyCodes, QtKeysMapToThePlatformsVirtualKeys) {
    struct TCase {
        int Qt;
        bool Keypad;
        std::uint16_t Vk;
    };
    // Key_7 appears twice to show that the keypad flag alone turns 55 into 103, while Key_Return
    // and the keypad's Key_Enter both give 13.
    const TCase cases[] = {
        {Qt::Key_Left, false, 37},   {Qt::Key_Up, false, 38},     {Qt::Key_Right, false, 39},
        {Qt::Key_Down, false, 40},   {Qt::Key_Delete, false, 46}, {Qt::Key_F5, false, 116},
        {Qt::Key_Return, false, 13}, {Qt::Key_Enter, true, 13},   {Qt::Key_Space, false, 32},
        {Qt::Key_Z, false, 90},      {Qt::Key_7, false, 55},      {Qt::Key_7, true, 103},
        {Qt::Key_Escape, false, 27}, {Qt::Key_Minus, true, 109},  {Qt::Key_Comma, false, 188},
    };
    for (const TCase& c : cases) EXPECT_EQ(VirtualKeyOf(c.Qt, c.Keypad), c.Vk) << c.Qt;
    // Modifiers and mouse buttons end up in one set, so a single comparison covers both arguments.
    const TShiftState s = ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier, Qt::RightButton);
    EXPECT_EQ(s, (TShiftState{ssShift, ssCtrl, ssRight}));
}

TEST_F(Input, AnExceptionInAClickHandlerReachesOnExceptionAndTheProgramGoesOn) {
    TProbe* button = Probe(Form.get(), Form.get(), "b", &Log, 0, 0, 50, 50);
    auto raise = [](TObject*) { throw EConvertError(QStringLiteral("bad value")); };
    button->OnClick = TNotifyEvent::Callable(&raise);
    TObject* sender = nullptr;
    QString message, className;
    auto handler = [&](TObject* s, Exception* e) {
        sender = s;
        message = e->Message();
        className = e->ClassName();
    };
    // The application object outlives this test, so its handler is kept and put back; otherwise
    // later tests would call a lambda whose captured locals are gone.
    TExceptionEvent previous = Application()->OnException;
    Application()->OnException = TExceptionEvent::Callable(&handler);
    Form->Show();
    QWidget* viewport = Viewport(Form.get());
    // The click comes with the release, so the exception is raised while Qt is delivering an
    // event. It has to be caught before it gets back to sendEvent, or the test would end here.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    Form->Hide();
    Application()->OnException = previous;
    EXPECT_EQ(message, QStringLiteral("bad value"));
    EXPECT_EQ(className, QStringLiteral("EConvertError"));
    // The sender reported is the form, not the button whose handler threw.
    EXPECT_EQ(sender, Form.get());
    // An aborted operation is silent.
    message.clear();
    Application()->OnException = TExceptionEvent::Callable(&handler);
    try {
        throw EAbort();
    } catch (...) {
        // The call passes no exception, only a null sender, so it is made inside the catch block
        // while the exception is still being handled.
        Application()->HandleException(nullptr);
    }
    Application()->OnException = previous;
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
