// The input controls and the input they get through the form's window:
// synthetic Qt keys and mouse events arrive with the platform's arguments,
// Tab walks the tab order, typing into an edit raises its events in order,
// buttons, check boxes, radio groups, switches, track bars, combo boxes,
// lists, tabs and grids raise theirs, gestures carry the platform's
// identifiers, and forms with every control render.

#include "platform/ui/ani_indicator.h"
#include "platform/ui/buttons.h"
#include "platform/ui/canvas.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/gestures.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/number_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/track_bar.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Returns the widget that Qt mouse events must be sent to: a QAbstractScrollArea takes its mouse
// input through its viewport, while keys go to the window itself. The form's window has to be a
// QAbstractScrollArea, because the result of the cast is used without a check.
QWidget* Viewport(TCommonCustomForm* form) {
    return qobject_cast<QAbstractScrollArea*>(form->Window())->viewport();
}

// Parent and owner are separate here. The parent decides where the control sits, and x and y count
// from the parent's corner, not the form's. The owner goes to the constructor and decides the
// lifetime, so callers hold a plain pointer and do not delete it.
template <class T> T* Make(TFmxObject* parent, TComponent* owner, float x, float y, float w, float h) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

// Shared base of the tests below. GoogleTest builds a new fixture for each test, so the form
// starts without controls and Log starts empty. Handlers append to Log in the order they run, and
// a test then compares the joined text, which checks both which events came and in what order.
struct Controls : ::testing::Test {
    test::TFormFixture Form{300, 300};
    QStringList Log;

    // Sends a press and its release to the form's window, not to a control, so the form has to
    // pass the key on to whatever has the focus. sendEvent delivers before it returns, which lets
    // the events live on the stack and lets a test check the result on the next line.
    void Press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(Form->Window(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
        QApplication::sendEvent(Form->Window(), &release);
    }
    // Qt's key codes for Latin letters are the upper-case character codes, so 'a' is sent as key
    // 0x41 with the text "a". Digits and '!' have no upper case and pass unchanged. No modifier is
    // sent, even for a character that would need Shift on a keyboard.
    void Type(const QString& text) {
        for (QChar ch : text) Press(QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(ch));
    }
    // The left button is the one that caused the event, while `buttons` is the set still held
    // after it. Coordinates are those of the form's viewport, so they match control bounds only
    // for controls placed directly on the form.
    void Mouse(QEvent::Type type, float x, float y, Qt::MouseButtons buttons = Qt::LeftButton) {
        const QPointF at(x, y);
        QMouseEvent e(type, at, Viewport(Form.get())->mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(Viewport(Form.get()), &e);
    }
    void Click(float x, float y) {
        Mouse(QEvent::MouseButtonPress, x, y);
        // Qt reports the buttons held after the event, so a release of the only button carries
        // none.
        Mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    }
    // Makes an event handler that appends `what` to Log each time it is called. The callable is
    // passed by pointer, so FLoggers owns it for as long as the fixture lives. Holding it through
    // unique_ptr keeps its address fixed when the vector grows.
    TNotifyEvent Logger(const QString& what) {
        FLoggers.push_back(std::make_unique<TLogger>(TLogger{&Log, what}));
        return TNotifyEvent::Callable(FLoggers.back().get());
    }

private:
    // Ignores the sender and writes through a pointer to the fixture's Log, so handlers on
    // different controls share one sequence.
    struct TLogger {
        QStringList* Log;
        QString What;
        void operator()(TObject*) const { *Log << What; }
    };
    std::vector<std::unique_ptr<TLogger>> FLoggers;
};

TEST_F(Controls, KeysArriveWithVirtualCodesCharactersAndTheShiftState) {
    struct TCase {
        int Qt;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        const char* Expected; // "code/char/shift" of each key-down the form sees
    };
    // A key that types a character is expected to reach the form twice: first with its code and a
    // null character, then with code 0 and the character. 'a' gives "65//" and then "0/a/". Return
    // carries the text "\r" but, like Ctrl+S, it expects no second call, since its text is a
    // control character.
    const TCase cases[] = {
        {Qt::Key_Left, Qt::NoModifier, "", "37//"},
        {Qt::Key_F5, Qt::NoModifier, "", "116//"},
        {Qt::Key_A, Qt::NoModifier, "a", "65//;0/a/"}, // the code, then the character
        {Qt::Key_A, Qt::ShiftModifier, "A", "65//S;0/A/S"},
        {Qt::Key_S, Qt::ControlModifier, "\x13", "83//C"}, // a control character has no char event
        {Qt::Key_Space, Qt::NoModifier, " ", "32//;0/ /"},
        {Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier, "", "46//SA"},
        {Qt::Key_Return, Qt::NoModifier, "\r", "13//"},
    };
    QStringList seen;
    // Writes one call as "code/char/shift". The shift letters are added in the fixed order S, C,
    // A, so Alt+Shift always reads "SA" however the modifiers were combined.
    auto formKey = [&](TObject*, std::uint16_t& key, QChar& ch, TShiftState shift) {
        QString s;
        if (shift.Contains(ssShift)) s += u'S';
        if (shift.Contains(ssCtrl)) s += u'C';
        if (shift.Contains(ssAlt)) s += u'A';
        seen << QStringLiteral("%1/%2/%3").arg(key).arg(ch.isNull() ? QString() : QString(ch), s);
    };
    TForm* form = Form.get();
    form->OnKeyDown = TKeyEvent::Callable(&formKey);
    for (const TCase& c : cases) {
        seen.clear();
        // Only the press is sent, not the press and release pair of the helper, since the table
        // describes key-down calls alone.
        QKeyEvent press(QEvent::KeyPress, c.Qt, c.Modifiers, QString::fromLatin1(c.Text));
        QApplication::sendEvent(Form->Window(), &press);
        EXPECT_EQ(seen.join(u';'), QString::fromLatin1(c.Expected)) << c.Qt;
    }
    // The form belongs to the fixture and outlives the local lambda, so the handler is taken off
    // before the lambda goes out of scope.
    form->OnKeyDown = nullptr;
}

TEST_F(Controls, TabWalksTheTabOrderAndSkipsWhatCannotTakeTheFocus) {
    // `second` is made before `first`, so the order of creation disagrees with the tab order set
    // below. The expected list can then come only from SetTabOrder.
    auto* second = Make<TEdit>(Form.get(), Form.get(), 10, 10, 100, 22);
    auto* first = Make<TEdit>(Form.get(), Form.get(), 10, 40, 100, 22);
    auto* panel = Make<TLayout>(Form.get(), Form.get(), 10, 70, 200, 100);
    auto* inner = Make<TButton>(panel, Form.get(), 0, 0, 80, 22);
    auto* hidden = Make<TCheckBox>(panel, Form.get(), 0, 30, 80, 22);
    auto* disabled = Make<TSwitch>(panel, Form.get(), 0, 60, 80, 22);
    auto* label = Make<TLayout>(Form.get(), Form.get(), 0, 200, 10, 10); // takes no focus
    (void)label;
    first->SetTabOrder(0);
    second->SetTabOrder(1);
    panel->SetTabOrder(2);
    hidden->SetVisible(false);
    disabled->SetEnabled(false);
    Form->Show();
    // The panel takes no focus and is not in the list itself, but its tab order of 2 still decides
    // where its children come. Of those only `inner` is left, as the check box is hidden and the
    // switch is disabled.
    const std::vector<TControl*> expected = {first, second, inner};
    EXPECT_EQ(Form->TabList(), expected);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(first->IsFocused()) << "nothing focused: Tab starts at the first";
    Press(Qt::Key_Tab);
    EXPECT_TRUE(second->IsFocused());
    Press(Qt::Key_Tab);
    EXPECT_TRUE(inner->IsFocused()) << "a parent's children follow it";
    Press(Qt::Key_Tab);
    EXPECT_TRUE(first->IsFocused()) << "round from the last to the first";
    // Qt delivers Shift+Tab as Key_Backtab, not as Key_Tab with a modifier. The focus is on the
    // first control here, so one step back also has to wrap round to the last.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(inner->IsFocused()) << "Shift+Tab goes back";
    Form->Hide();
}

TEST_F(Controls, AFreedContainerTakesTheFocusOfItsChildrenWithIt) {
    // The edit is the panel's own, freed after the panel has left the form.
    auto* panel = Make<TLayout>(Form.get(), Form.get(), 10, 10, 200, 100);
    // The panel is both parent and owner of the edit, so freeing the panel frees the focused edit
    // too. Both pointers are dead after that, and the test asks only the form about the focus.
    auto* edit = Make<TEdit>(panel, panel, 0, 0, 100, 22);
    Form->Show();
    edit->SetFocus();
    ASSERT_TRUE(edit->IsFocused());
    TObject::Free(panel);
    EXPECT_EQ(Form->Focused(), nullptr);
    Press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); // reaches no freed control
    Form->Hide();
}

TEST_F(Controls, TypingIntoAnEditRaisesItsEventsInOrder) {
    auto* edit = Make<TEdit>(Form.get(), Form.get(), 10, 10, 150, 22);
    // Runs for both calls of a key: the one with the code has a null character, the one with the
    // character follows. Nulling `ch` in the second call drops the character, so 'x' logs "key
    // 88,char x" but no typing or tracking, and the text stays "a".
    auto key = [&](TObject*, std::uint16_t& k, QChar& ch, TShiftState) {
        Log << (ch.isNull() ? QStringLiteral("key %1").arg(k) : QStringLiteral("char %1").arg(ch));
        if (ch == u'x') ch = QChar(); // a handler keeps this one out
    };
    edit->OnKeyDown = TKeyEvent::Callable(&key);
    edit->OnTyping = Logger(QStringLiteral("typing"));
    edit->OnChangeTracking = Logger(QStringLiteral("tracking"));
    edit->OnChange = Logger(QStringLiteral("change"));
    // The text comes by reference, so what the validator writes back becomes the edit's text: "a"
    // is confirmed as "A".
    auto validate = [&](TObject*, QString& text) {
        Log << QStringLiteral("validate ") + text;
        text = text.toUpper();
    };
    edit->OnValidate = TValidateTextEvent::Callable(&validate);
    Form->Show();
    Click(20, 20); // the click focuses the edit, and its widget takes the press
    ASSERT_TRUE(edit->IsFocused());
    Type(QStringLiteral("ax"));
    EXPECT_EQ(edit->Text(), QStringLiteral("a"));
    // Return confirms the text. Until then typing has raised only OnTyping and OnChangeTracking;
    // validation and OnChange wait for this key, and validation runs before OnChange.
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Log.join(u','),
              QStringLiteral("key 65,char a,typing,tracking,key 88,char x,key 13,validate a,change"));
    EXPECT_EQ(edit->Text(), QStringLiteral("A")) << "the validator's correction is kept";

    // Text from code raises both change events at once; a filter keeps out
    // what it does not list, typed or pasted.
    Log.clear();
    // The validator and the typing logger are still attached, so their absence from the log shows
    // that text set from code is neither validated nor reported as typing.
    edit->SetText(QStringLiteral("12"));
    EXPECT_EQ(Log.join(u','), QStringLiteral("tracking,change"));
    edit->SetFilterChar(QStringLiteral("0123456789"));
    // With "12" selected, '7' replaces both characters. 'q' is not in the filter and leaves the
    // text at "7".
    edit->SelectAll();
    Type(QStringLiteral("7q"));
    EXPECT_EQ(edit->Text(), QStringLiteral("7"));
    edit->SetMaxLength(3);
    // The limit counts the whole text, not what is typed now: "7" has room for '1' and '2', and
    // then '3' and '4' are dropped.
    Type(QStringLiteral("1234"));
    EXPECT_EQ(edit->Text(), QStringLiteral("712"));
    // Leaving the edit confirms what was typed.
    Log.clear();
    edit->ResetFocus();
    EXPECT_EQ(Log.join(u','), QStringLiteral("validate 712,change"));
    Form->Hide();
}

TEST_F(Controls, MemoLinesAndTextStayInStep) {
    auto* memo = Make<TMemo>(Form.get(), Form.get(), 10, 10, 200, 100);
    memo->OnChange = Logger(QStringLiteral("change"));
    memo->Lines()->Add(QStringLiteral("first"));
    memo->Lines()->Add(QStringLiteral("second"));
    // Each line ends with a break, the last one too, so the text is longer than the lines joined
    // together. Each Add raises one OnChange, which gives the two log entries.
    EXPECT_EQ(memo->Text(), QStringLiteral("first\r\nsecond\r\n"));
    EXPECT_EQ(Log.size(), 2);
    Form->Show();
    Click(50, 50);
    // The text ends with a line break, but its end counts as the end of the last line. The '!'
    // therefore extends "second" and does not start a third line.
    memo->GoToTextEnd();
    Type(QStringLiteral("!"));
    EXPECT_EQ(memo->Lines()->Strings(1), QStringLiteral("second!"));
    Form->Hide();
}

TEST_F(Controls, ButtonsClickByMouseAndKeysAndEndModalRuns) {
    auto* edit = Make<TEdit>(Form.get(), Form.get(), 10, 10, 100, 22);
    auto* ok = Make<TButton>(Form.get(), Form.get(), 10, 40, 80, 22);
    auto* cancel = Make<TButton>(Form.get(), Form.get(), 100, 40, 80, 22);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ok->OnClick = Logger(QStringLiteral("ok"));
    cancel->OnClick = Logger(QStringLiteral("cancel"));
    Form->Show();
    Click(20, 20);
    ASSERT_TRUE(edit->IsFocused());
    // The edit has the focus, and the Return it does not need for itself goes on to the default
    // button. The form is shown without a modal loop, so ModalResult just keeps the last button's
    // value and can be read after each key.
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Form->ModalResult(), mrOk) << "Return from an edit clicks the default button";
    Press(Qt::Key_Escape);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    // The point lies in the OK button, which spans 10 to 90 across and 40 to 62 down. This click
    // adds the third log entry, after one from Return and one from Escape.
    Click(50, 50);
    EXPECT_EQ(Log.join(u','), QStringLiteral("ok,cancel,ok"));
    ok->SetStaysPressed(true);
    Click(50, 50);
    EXPECT_TRUE(ok->IsPressed());
    Form->Hide();
}

TEST_F(Controls, EscapeBacksOutOfTheTopmostPanelFirstAndEveryModalFormAnswersIt) {
    auto* back = Make<TButton>(Form.get(), Form.get(), 10, 10, 60, 22);
    back->SetCancel(true);
    back->OnClick = Logger(QStringLiteral("back"));
    // A panel over the screen, with a close button of its own.
    auto* panel = Make<TLayout>(Form.get(), Form.get(), 0, 0, 300, 300);
    auto* close = Make<TButton>(panel, Form.get(), 200, 10, 60, 22);
    close->SetCancel(true);
    // Hiding the panel takes its cancel button out of the choice. That is why the second Escape
    // reaches `back` and the log reads "close,back".
    auto onClose = [&](TObject*) {
        Log << QStringLiteral("close");
        panel->SetVisible(false);
    };
    close->OnClick = TNotifyEvent::Callable(&onClose);
    Form->Show();
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Log.join(u','), QStringLiteral("close,back"));
    Form->Hide();

    // Without any cancel button a modal form still closes as cancelled.
    back->SetCancel(false);
    // ShowModal does not return until the form closes, so the key has to be queued beforehand; it
    // is sent once the modal event loop runs. The panel is still hidden from the first part, so
    // its cancel button does not answer either.
    QTimer::singleShot(0, [&] { Press(Qt::Key_Escape); });
    QTimer::singleShot(3000, [&] { Form->SetModalResult(mrAbort); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(Controls, TheFocusedControlIsRingedAndTheRingFollowsTab) {
    auto* button = Make<TButton>(Form.get(), Form.get(), 10, 10, 80, 24);
    auto* edit = Make<TEdit>(Form.get(), Form.get(), 10, 50, 100, 24);
    Form->Show();
    const QColor ring = QApplication::palette().color(QPalette::Highlight);
    // Samples two points one pixel inside the control's edge: the middle of the left side and the
    // middle of the top. For the button at 10, 10 with size 80 by 24 these are (11, 22) and (50,
    // 11). Both must be near the highlight colour, so a single matching pixel is not enough.
    const auto ringed = [&](const QImage& image, TControl* c) {
        const TRectF r = c->AbsoluteRect();
        const int x = int(r.Left) + 1, y = int(r.Top + r.Height() / 2);
        return test::Near(test::PixelAt(image, x, y), ring, 40) &&
               test::Near(test::PixelAt(image, int(r.Left + r.Width() / 2), int(r.Top) + 1), ring, 40);
    };
    QImage image = test::Render(Form.get());
    EXPECT_FALSE(ringed(image, button));
    EXPECT_FALSE(ringed(image, edit));
    Press(Qt::Key_Tab);
    ASSERT_TRUE(button->IsFocused());
    // An image is a snapshot, so the form is rendered again after each move of the focus.
    image = test::Render(Form.get());
    EXPECT_TRUE(ringed(image, button));
    EXPECT_FALSE(ringed(image, edit));
    Press(Qt::Key_Tab);
    ASSERT_TRUE(edit->IsFocused());
    image = test::Render(Form.get());
    EXPECT_FALSE(ringed(image, button));
    EXPECT_TRUE(ringed(image, edit)) << "drawn over the edit's own widget";
    Form->Hide();
}

TEST_F(Controls, ChecksRadiosSwitchesTrackBarsAndCombosReportTheirChanges) {
    auto* check = Make<TCheckBox>(Form.get(), Form.get(), 10, 10, 100, 20);
    bool checkedInClick = false;
    auto onClick = [&](TObject*) { checkedInClick = check->IsChecked(); };
    check->OnClick = TNotifyEvent::Callable(&onClick);
    check->OnChange = Logger(QStringLiteral("check"));
    // The form is not shown in this test. The events go straight to its viewport, and the controls
    // answer them all the same.
    Click(15, 15);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_TRUE(checkedInClick) << "OnClick sees the new state";

    auto* a = Make<TRadioButton>(Form.get(), Form.get(), 10, 40, 100, 20);
    auto* b = Make<TRadioButton>(Form.get(), Form.get(), 10, 60, 100, 20);
    auto* other = Make<TRadioButton>(Form.get(), Form.get(), 10, 80, 100, 20);
    a->SetGroupName(QStringLiteral("q1"));
    b->SetGroupName(QStringLiteral("q1"));
    other->SetGroupName(QStringLiteral("q2"));
    // The radio button of the other group is checked before the clicks in "q1", so that a click
    // that wrongly cleared it would show.
    other->SetIsChecked(true);
    Click(15, 45);
    EXPECT_TRUE(a->IsChecked());
    Click(15, 65);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(a->IsChecked()) << "one of a group";
    EXPECT_TRUE(other->IsChecked()) << "another group is left alone";

    auto* sw = Make<TSwitch>(Form.get(), Form.get(), 150, 10, 60, 25);
    sw->OnSwitch = Logger(QStringLiteral("switch"));
    // Setting the state from code raises OnSwitch just as a click does: on, off and the click make
    // three entries, and the switch ends up on.
    sw->SetIsChecked(true);
    sw->SetIsChecked(false);
    Click(160, 20);
    EXPECT_TRUE(sw->IsChecked());

    auto* track = Make<TTrackBar>(Form.get(), Form.get(), 10, 110, 100, 20);
    track->SetMin(1);
    track->SetMax(50);
    // Attached after Min and Max are set, so only the two later changes are logged: SetValue and
    // the click.
    track->OnChange = Logger(QStringLiteral("track"));
    track->SetValue(2);
    // The bar starts at x = 10, so x = 60 is 50 of its 100 pixels: 1 + 0.5 * (50 - 1) = 25.5. The
    // value is not rounded to a whole number.
    Click(60, 120); // half way along 100 pixels
    EXPECT_NEAR(track->Value(), 25.5f, 0.01f);

    auto* combo = Make<TComboBox>(Form.get(), Form.get(), 10, 140, 100, 22);
    combo->OnChange = Logger(QStringLiteral("combo"));
    combo->Items()->Add(QStringLiteral("NXObject"));
    combo->Items()->Add(QStringLiteral("Base"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Adding items chose nothing and raised nothing. This call logs the first "combo"; the index
    // out of range below clears the choice and logs the second.
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Selected(), QStringLiteral("Base"));
    combo->SetItemIndex(7); // out of range: nothing chosen
    EXPECT_EQ(combo->ItemIndex(), -1);

    auto* box = Make<TColorBox>(Form.get(), Form.get(), 200, 140, 20, 20);
    box->OnChange = Logger(QStringLiteral("colour"));
    box->SetColor(TAlphaColors::Black);

    auto* number = Make<TNumberBox>(Form.get(), Form.get(), 10, 170, 100, 22);
    number->OnChange = Logger(QStringLiteral("number"));
    // No limits are set here, so the value is held to the control's own default maximum of 100.
    // The correction and the change together raise one OnChange.
    number->SetValue(250);
    EXPECT_EQ(number->Value(), 100) << "kept between Min and Max";

    auto* date = Make<TDateEdit>(Form.get(), Form.get(), 10, 200, 100, 22);
    date->OnChange = Logger(QStringLiteral("date"));
    // A date value counts days, so 0.5 adds twelve hours. The edit drops that fraction and returns
    // midnight of the same day.
    date->SetDate(EncodeDate(2026, 2, 9) + 0.5);
    EXPECT_EQ(date->Date(), EncodeDate(2026, 2, 9)) << "a date edit keeps the date";

    EXPECT_EQ(Log.join(u','),
              QStringLiteral("check,switch,switch,switch,track,track,combo,combo,colour,number,date"));
}

TEST_F(Controls, GesturesCarryThePlatformsIdentifiers) {
    // Time stands still unless the test advances this clock, so no long tap can fire during the
    // taps and the drag below, however slowly the test runs.
    TManualTimerService clock;
    auto* pad = Make<TLayout>(Form.get(), Form.get(), 0, 0, 200, 200);
    pad->SetHitTest(true);
    pad->Touch()->SetInteractiveGestures({TInteractiveGesture::DoubleTap, TInteractiveGesture::Pan});
    Form->Touch()->SetInteractiveGestures({TInteractiveGesture::LongTap});
    QStringList seen;
    auto gesture = [&](TObject* sender, const TGestureEventInfo& info, bool&) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(sender == pad ? "pad" : "form")
                    .arg(info.GestureID)
                    .arg(info.Flags)
                    .arg(info.Location.X);
    };
    pad->OnGesture = TGestureEvent::Callable(&gesture);
    Form->OnGesture = TGestureEvent::Callable(&gesture);

    // These calls go to the form directly and not through Qt events, which lets the test state
    // ssDouble itself on the second press instead of relying on the system's double-click timing.
    Form->MouseDown(mbLeft, {ssLeft}, 10, 10);
    Form->MouseUp(mbLeft, {}, 10, 10);
    Form->MouseDown(mbLeft, {ssLeft, ssDouble}, 10, 10);
    Form->MouseUp(mbLeft, {}, 10, 10);
    Form->MouseDown(mbLeft, {ssLeft}, 10, 10);
    // Five pixels from the press are too few to start a pan, so nothing is logged. The move to 40
    // starts it with flags 1, the move to 60 continues it with 0, and the release ends it with 4.
    // The double tap is a single event and carries 5, the start and end values together.
    Form->MouseMove({ssLeft}, 15, 10); // not yet a pan
    Form->MouseMove({ssLeft}, 40, 10);
    Form->MouseMove({ssLeft}, 60, 10);
    Form->MouseUp(mbLeft, {}, 60, 10);
    EXPECT_EQ(seen.join(u','), QStringLiteral("pad 265 5 10,pad 260 1 40,pad 260 0 60,pad 260 4 60"));

    // The pad does not take long taps; the form does.
    seen.clear();
    // The press lands on the pad, which asks only for double taps and pans, so the gesture passes
    // to the form and `sender` is the form. It fires at exactly 500 ms: nothing after 499, one
    // entry after the next millisecond, and none from the release.
    Form->MouseDown(mbLeft, {ssLeft}, 30, 30);
    clock.Advance(499);
    EXPECT_TRUE(seen.isEmpty());
    clock.Advance(1);
    Form->MouseUp(mbLeft, {}, 30, 30);
    EXPECT_EQ(seen.join(u','), QStringLiteral("form 264 5 30"));
}

TEST_F(Controls, AFormWithEveryControlRenders) {
    Form->SetClientWidth(320);
    Form->SetClientHeight(250);
    auto* edit = Make<TEdit>(Form.get(), Form.get(), 10, 10, 140, 24);
    edit->SetText(QStringLiteral("Kavrena"));
    Make<TEdit>(Form.get(), Form.get(), 160, 10, 150, 24)->SetTextPrompt(QStringLiteral("Type something..."));
    auto* memo = Make<TMemo>(Form.get(), Form.get(), 10, 40, 140, 60);
    memo->Lines()->Add(QStringLiteral("line one"));
    auto* button = Make<TButton>(Form.get(), Form.get(), 160, 40, 80, 26);
    button->SetText(QStringLiteral("Run"));
    auto* check = Make<TCheckBox>(Form.get(), Form.get(), 160, 72, 150, 20);
    check->SetText(QStringLiteral("Remember me"));
    check->SetIsChecked(true);
    auto* radio = Make<TRadioButton>(Form.get(), Form.get(), 160, 94, 150, 20);
    radio->SetText(QStringLiteral("Yes"));
    radio->SetIsChecked(true);
    Make<TSwitch>(Form.get(), Form.get(), 10, 110, 60, 26)->SetIsChecked(true);
    auto* track = Make<TTrackBar>(Form.get(), Form.get(), 80, 112, 120, 22);
    track->SetValue(5);
    auto* progress = Make<TProgressBar>(Form.get(), Form.get(), 210, 115, 100, 18);
    progress->SetValue(60);
    auto* combo = Make<TComboBox>(Form.get(), Form.get(), 10, 145, 140, 24);
    combo->Items()->Add(QStringLiteral("python"));
    combo->SetItemIndex(0);
    Make<TNumberBox>(Form.get(), Form.get(), 160, 145, 70, 24)->SetValue(42);
    Make<TDateEdit>(Form.get(), Form.get(), 10, 180, 140, 24)->SetDate(EncodeDate(2026, 2, 9));
    Make<TColorBox>(Form.get(), Form.get(), 240, 145, 24, 24)->SetColor(AlphaColor(0xFF3CB187));
    const QImage image = test::Render(Form.get());
    // Setting the environment variable to a path saves the picture for a look by eye; the checks
    // run either way.
    if (const char* out = std::getenv("KV_UI_RENDER")) image.save(QString::fromLocal8Bit(out));
    // Every control draws something of its own over the white form.
    for (TFmxObject* child : Form->ChildList()) {
        auto* c = static_cast<TControl*>(child);
        int marked = 0;
        for (int y = int(c->Position()->Y()); y < int(c->Position()->Y() + c->Height()); ++y)
            for (int x = int(c->Position()->X()); x < int(c->Position()->X() + c->Width()); ++x)
                if (!test::Near(test::PixelAt(image, x, y), QColor(255, 255, 255), 8)) ++marked;
        EXPECT_GT(marked, 20) << c->ClassName().toStdString();
    }
    // The point is inside the colour box, which spans 240 to 264 and 145 to 169. Of 0xFF3CB187 the
    // first byte is the alpha; the rest are red, green and blue.
    EXPECT_TRUE(test::Near(test::PixelAt(image, 250, 155), QColor(0x3C, 0xB1, 0x87)));
}

TEST_F(Controls, AListBoxKeepsItsItemsInStepWithItsStringsAndSelectsByClickAndKeys) {
    auto* list = Make<TListBox>(Form.get(), Form.get(), 10, 10, 150, 120);
    list->SetItemHeight(20);
    list->SetShowCheckboxes(true);
    // Logs the index as it is during the event, which shows that the selection has already moved
    // when OnChange runs.
    auto change = [&](TObject*) { Log << QStringLiteral("change %1").arg(list->ItemIndex()); };
    list->OnChange = TNotifyEvent::Callable(&change);
    auto itemClick = [&](TCustomListBox*, TListBoxItem* item) {
        Log << QStringLiteral("click ") + item->Text();
    };
    list->OnItemClick = TListBoxItemClick::Callable(&itemClick);
    auto checked = [&](TObject*, TListBoxItem* item) {
        Log << QStringLiteral("check %1 %2").arg(item->Text()).arg(item->IsChecked());
    };
    list->OnChangeCheck = TListBoxItemEvent::Callable(&checked);
    list->Items()->Add(QStringLiteral("bluecircle"));
    list->Items()->Add(QStringLiteral("greencircle"));
    list->Items()->Add(QStringLiteral("redcircle"));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->ListItems(1)->Text(), QStringLiteral("greencircle"));
    EXPECT_EQ(list->ListItems(2)->Position()->Y(), 40);

    // Hidden items take no room; renaming an item shows in the strings.
    list->ListItems(1)->SetVisible(false);
    EXPECT_EQ(list->ListItems(2)->Position()->Y(), 20);
    list->ListItems(2)->SetText(QStringLiteral("yellowcircle"));
    EXPECT_EQ(list->Items()->Strings(2), QStringLiteral("yellowcircle"));
    // A search box the list holds at its top pushes the items below it.
    auto* search = new TSearchBox(list);
    search->SetParent(list);
    search->SetAlign(TAlignLayout::Top);
    search->SetHeight(24);
    EXPECT_EQ(list->ListItems(0)->Position()->Y(), 24);
    search->SetVisible(false);
    EXPECT_EQ(list->ListItems(0)->Position()->Y(), 0);
    TObject::Free(search);

    Form->Show();
    // The list starts at y = 10, so y = 35 is 25 inside it, in the row from 20 to 40. x = 80 is
    // clear of the check boxes, so this click only selects.
    Click(80, 35); // the second visible row: the third item
    // A click on a check box also selects its item, and the log fixes the order: the check first,
    // then the change of selection, then the item click.
    Click(15, 15); // the first item's check box
    list->SetFocus();
    Press(Qt::Key_Down); // past the hidden item
    EXPECT_EQ(
        Log.join(u','),
        QStringLiteral("change 2,click yellowcircle,check bluecircle 1,change 0,click bluecircle,change 2"));
    EXPECT_TRUE(list->ListItems(2)->IsSelected());

    // Index 2 was selected and only indexes 0 and 1 remain. The selection is cleared; it does not
    // follow its item to the new index.
    list->Items()->Delete(0);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ItemIndex(), -1) << "the selection went past the end";
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    Form->Hide();
}

TEST_F(Controls, ATabControlShowsOnlyTheActiveTabsPage) {
    auto* tabs = Make<TTabControl>(Form.get(), Form.get(), 0, 0, 300, 200);
    tabs->OnChange = Logger(QStringLiteral("change"));
    TTabItem* properties = tabs->Add(QStringLiteral("Properties"));
    TTabItem* events = tabs->Add(QStringLiteral("Events"));
    // The tab item is given as the parent, but the button ends up on a page inside it, hence the
    // two Parent steps below. Its bounds count from that page's corner, not from the tab in the
    // row.
    auto* button = Make<TButton>(events, Form.get(), 10, 10, 80, 22);
    EXPECT_EQ(tabs->TabIndex(), 0) << "the first tab is active";
    EXPECT_EQ(button->Parent()->Parent(), events) << "on the tab's page";
    EXPECT_FALSE(button->ParentedVisible());
    // The rectangle of a tab item is its label in the row, not its page. The tab control sits at
    // the form's corner, so the second label starts where the first one ends.
    const TRectF eventsTab = events->AbsoluteRect();
    EXPECT_EQ(eventsTab.Left, properties->Width());

    Form->Show();
    Click(eventsTab.Left + 5, 10);
    EXPECT_EQ(tabs->ActiveTab(), events);
    EXPECT_TRUE(button->ParentedVisible());
    EXPECT_EQ(button->AbsoluteRect().Top, tabs->TabHeight() + 10) << "pages start under the row of tabs";
    EXPECT_EQ(button->AbsoluteRect().Left, 10);
    button->OnClick = Logger(QStringLiteral("button"));
    // The button covers TabHeight + 10 to TabHeight + 32, so this point hits it only if the page
    // really starts under the row of tabs.
    Click(20, tabs->TabHeight() + 20);

    // A hidden tab leaves the row; the others close up.
    properties->SetVisible(false);
    EXPECT_EQ(events->Position()->X(), 0);
    // An index past the last tab leaves no tab active and no page visible, and counts as a change.
    // Adding tabs and hiding the first one raised nothing, so the log holds just two changes with
    // the button's click between them.
    tabs->SetTabIndex(5);
    EXPECT_EQ(tabs->TabIndex(), -1);
    EXPECT_FALSE(button->ParentedVisible());
    EXPECT_EQ(Log.join(u','), QStringLiteral("change,button,change"));
    Form->Hide();
}

TEST_F(Controls, AStringGridDrawsEachCellThroughItsCallbackOnTopOfTheDefaultPainter) {
    Form->SetClientWidth(320);
    auto* grid = Make<TStringGrid>(Form.get(), Form.get(), 0, 0, 320, 140);
    for (int i = 0; i < 3; ++i) {
        auto* column = new TStringColumn(Form.get());
        column->SetHeader(QStringLiteral("C%1").arg(i));
        // A column joins the grid through SetParent, in the order of the calls, which gives it its
        // index. The grid keeps its columns inside an inner object, so the grid is the parent's
        // parent.
        column->SetParent(grid);
    }
    ASSERT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(grid->Columns(2)->Parent()->Parent(), grid);
    EXPECT_EQ(grid->Columns(2)->Index(), 2);
    grid->SetRowCount(3);
    const char* states[] = {"OK", "ok", "FAIL"};
    for (int row = 0; row < 3; ++row) {
        grid->SetCells(0, row, QStringLiteral("row %1").arg(row));
        grid->SetCells(2, row, QString::fromLatin1(states[row]));
    }
    // Rows whose third cell holds OK go green, the others grey, and the
    // default drawing writes the text on top.
    auto draw = [&](TObject* sender, TCanvas* canvas, TColumn* column, const TRectF& bounds, int row,
                    const Variant& value, TGridDrawStates state) {
        const bool ok = static_cast<TCustomGrid*>(sender)->Cells(2, row) == QStringLiteral("OK");
        TBrush fill(TBrushKind::Solid, ok ? AlphaColor(0xFF008000) : AlphaColor(0xFF808080));
        canvas->FillRect(bounds, 0, 0, kAllCorners, 1, &fill);
        column->DefaultDrawCell(canvas, bounds, row, value, state);
    };
    grid->OnDrawColumnCell = TDrawColumnCellEvent::Callable(&draw);
    QStringList clicks;
    auto cellClick = [&](TColumn* column, int row) {
        clicks << QStringLiteral("%1/%2").arg(column->Index()).arg(row);
    };
    grid->OnCellClick = TCellClick::Callable(&cellClick);
    Form->Show();
    const QImage image = test::Render(Form.get());
    if (const char* out = std::getenv("KV_UI_RENDER_GRID")) image.save(QString::fromLocal8Bit(out));
    auto* view = static_cast<QAbstractScrollArea*>(grid->EmbeddedWidget());
    // The viewport starts below and beside any headers of the view, so this offset turns cell
    // positions into image positions. It is enough on its own because the grid sits at the form's
    // corner.
    const QPoint origin = view->viewport()->mapTo(view, QPoint(0, 0));
    const int rowHeight = int(grid->RowHeight());
    // Far right in each cell, clear of the text.
    auto cellPixel = [&](int col, int row) {
        return test::PixelAt(image, origin.x() + col * 100 + 95,
                             origin.y() + row * rowHeight + rowHeight / 2);
    };
    EXPECT_TRUE(test::Near(cellPixel(0, 0), QColor(0, 0x80, 0)));
    EXPECT_TRUE(test::Near(cellPixel(1, 1), QColor(0x80, 0x80, 0x80))) << "letter case counts";
    EXPECT_TRUE(test::Near(cellPixel(2, 2), QColor(0x80, 0x80, 0x80)));
    // The green fill is 0, 128, 0, which has a lightness of 64. The limit of 60 lies just below
    // it, so the fill is not counted and only darker text pixels are.
    int dark = 0; // the text of "row 0" drawn over the green
    for (int x = origin.x(); x < origin.x() + 40; ++x)
        for (int y = origin.y(); y < origin.y() + rowHeight; ++y)
            if (test::PixelAt(image, x, y).lightness() < 60) ++dark;
    EXPECT_GT(dark, 10);

    // 150 lies in column 1, which spans 100 to 200, and one row height plus 5 lies in row 1. The
    // log therefore reads "1/1", column first.
    Click(float(origin.x() + 150), float(origin.y() + rowHeight + 5));
    EXPECT_EQ(clicks.join(u','), QStringLiteral("1/1"));
    EXPECT_EQ(grid->Row(), 1);
    grid->Columns(1)->SetVisible(false);
    EXPECT_TRUE(static_cast<QTableView*>(view)->isColumnHidden(1));
    Form->Hide();
}

TEST_F(Controls, AnAniIndicatorTurnsOnTheClockOnlyWhileEnabled) {
    TManualTimerService clock;
    auto* indicator = Make<TAniIndicator>(Form.get(), Form.get(), 0, 0, 50, 50);
    EXPECT_FALSE(indicator->Enabled()) << "made switched off";
    clock.Advance(1000);
    EXPECT_EQ(indicator->Angle(), 0);
    indicator->SetEnabled(true);
    // 240 ms bring a quarter turn. Switching off keeps the angle where it is, and the timer count
    // of 0 shows that the timer is given up, not left running idle.
    clock.Advance(240);
    EXPECT_EQ(indicator->Angle(), 90);
    indicator->SetEnabled(false);
    clock.Advance(1000);
    EXPECT_EQ(indicator->Angle(), 90);
    EXPECT_EQ(clock.TimerCount(), 0);
}

TEST_F(Controls, AFormWithListsTabsAndIndicatorsRenders) {
    Form->SetClientWidth(320);
    Form->SetClientHeight(200);
    auto* list = Make<TListBox>(Form.get(), Form.get(), 10, 10, 140, 90);
    list->SetShowCheckboxes(true);
    list->SetAlternatingRowBackground(true);
    list->Items()->Add(QStringLiteral("Stamps"));
    list->Items()->Add(QStringLiteral("Orders"));
    list->ListItems(1)->ItemData()->SetDetail(QStringLiteral("12"));
    list->ListItems(1)->SetIsChecked(true);
    list->SetItemIndex(0);
    auto* tabs = Make<TTabControl>(Form.get(), Form.get(), 160, 10, 150, 90);
    tabs->Add(QStringLiteral("Properties"));
    tabs->Add(QStringLiteral("Events"));
    // The label is placed on the first tab, which is the active one, so it is part of the picture.
    Make<TLabel>(tabs->Tabs(0), Form.get(), 5, 5, 100, 20)->SetText(QStringLiteral("page one"));
    auto* indicator = Make<TAniIndicator>(Form.get(), Form.get(), 10, 110, 50, 50);
    indicator->SetEnabled(true);
    Make<TSpeedButton>(Form.get(), Form.get(), 70, 120, 80, 26)->SetText(QStringLiteral("Back"));
    const QImage image = test::Render(Form.get());
    if (const char* out = std::getenv("KV_UI_RENDER_LISTS")) image.save(QString::fromLocal8Bit(out));
    // Measures only what sits directly on the form: the list, the tab control, the indicator and
    // the speed button. The label belongs to a tab and has no check of its own; its pixels count
    // towards the tab control.
    for (TFmxObject* child : Form->ChildList()) {
        auto* c = static_cast<TControl*>(child);
        int marked = 0;
        for (int y = int(c->Position()->Y()); y < int(c->Position()->Y() + c->Height()); ++y)
            for (int x = int(c->Position()->X()); x < int(c->Position()->X() + c->Width()); ++x)
                if (!test::Near(test::PixelAt(image, x, y), QColor(255, 255, 255), 8)) ++marked;
        EXPECT_GT(marked, 20) << c->ClassName().toStdString();
    }
}

} // namespace
