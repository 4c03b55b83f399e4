// The object inspector: the rows a control's published properties give,
// values written back through reflection by kind, refused texts, component
// references, and a single click into a value through the form's window
// opening the editor of its kind.

#include "platform/packs/ux_object_inspector.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "tests/support/gtest_qt.h"
#include "tests/support/ui_environment.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// A form holding B1 (a button) and R1 (a rectangle), the button inspected.
class UxObjectInspector_ : public ::testing::Test {
protected:
    void SetUp() override {
        Form.reset(new TForm(nullptr, 0));
        Form->SetClientWidth(400);
        Form->SetClientHeight(500);
        B1 = new TButton(Form.get());
        B1->SetName(QStringLiteral("B1"));
        B1->SetParent(Form.get());
        R1 = new TRectangle(Form.get());
        R1->SetName(QStringLiteral("R1"));
        R1->SetParent(Form.get());
        Inspector = new TUxObjectInspector(Form.get());
        // The inspector fills the client area of the form, which gives the click tests a place in
        // the window for every row they scroll to.
        Inspector->SetBounds(0, 0, 400, 500);
        Inspector->SetParent(Form.get());
        // The handler is passed by address, so Changed must stay alive as long as the inspector
        // can raise the event.
        Inspector->OnNodeChanged = TUxInspectorNodeEvent::Callable(&Changed);
        Inspector->SetInspectedObject(B1);
    }
    // Members are destroyed in reverse order, which would end Changed and ChangedPaths before
    // Form. Resetting the form here takes it down while both still exist.
    void TearDown() override { Form.reset(); }

    // A missing path is recorded as a failure but does not stop the test, so the result can be
    // null. Text turns that into an empty string, and loops over rows skip it to go on with the
    // others.
    TUxInspectorNode* Node(const QString& path) const {
        TUxInspectorNode* node = Inspector->FindNode(path);
        EXPECT_TRUE(node) << path.toStdString();
        return node;
    }
    QString Text(const QString& path) const {
        TUxInspectorNode* node = Node(path);
        return node ? node->Text() : QString();
    }

    std::unique_ptr<TForm> Form;
    TButton* B1 = nullptr;
    TRectangle* R1 = nullptr;
    TUxObjectInspector* Inspector = nullptr;
    // The paths reported by the inspector in order. Tests clear it before an edit, so that what it
    // holds afterwards belongs to that edit alone.
    QStringList ChangedPaths;
    std::function<void(TObject*, TUxInspectorNode*)> Changed = [this](TObject*, TUxInspectorNode* node) {
        ChangedPaths << node->Path();
    };
};

TEST_F(UxObjectInspector_, RowsAreThePublishedPropertiesByNameWithNestedObjectsAndSetsOpenAndNoEvents) {
    QStringList captions;
    for (int i = 0; i < Inspector->Count(); ++i) captions << Inspector->Items(i)->Caption();
    // The expected order is made from the captions themselves, ignoring case, so a newly published
    // property needs no change here.
    QStringList sorted = captions;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(captions, sorted);
    EXPECT_TRUE(captions.contains(QStringLiteral("Width")) && captions.contains(QStringLiteral("Name")));
    // Events are recognised by the prefix alone, so a plain property whose name starts with On
    // would fail here too.
    for (const QString& caption : captions) EXPECT_FALSE(caption.startsWith(QStringLiteral("On"))) << caption.toStdString();

    struct TRow {
        const char* Path;
        const char* Text;
        TUxInspectorEditor Editor;
    };
    // A dot in the path steps down one level, as in TextSettings.Font.Style.fsBold. Rows that are
    // changed through their children, such as Position and Anchors, have no editor, while
    // booleans, set elements and enumerations choose from a list.
    const TRow rows[] = {
        {"Position", "(TPosition)", TUxInspectorEditor::None}, // a nested object opens, is not edited itself
        {"Position.X", "0", TUxInspectorEditor::Text},
        {"Anchors", "[akLeft,akTop]", TUxInspectorEditor::None},
        {"Anchors.akRight", "False", TUxInspectorEditor::List}, // a set: a row per element
        {"TextSettings.Font.Style.fsBold", "False", TUxInspectorEditor::List}, // three levels down
        {"Enabled", "True", TUxInspectorEditor::List},
        {"Align", "None", TUxInspectorEditor::List},
        {"FontColor", "claBlack", TUxInspectorEditor::Color},
        {"Cursor", "crDefault", TUxInspectorEditor::Text}, // an integer with names of its own
        {"Name", "B1", TUxInspectorEditor::Text},
    };
    for (const TRow& row : rows) {
        TUxInspectorNode* node = Node(QString::fromLatin1(row.Path));
        if (!node) continue;
        EXPECT_EQ(node->Text(), QString::fromLatin1(row.Text)) << row.Path;
        EXPECT_EQ(node->Editor(), row.Editor) << row.Path;
    }
    EXPECT_EQ(Node("Align")->Choices().first(), QStringLiteral("None"));
    EXPECT_TRUE(Node("FontColor")->Choices().contains(QStringLiteral("claRed")));

    Inspector->SetInspectedObject(nullptr);
    EXPECT_EQ(Inspector->Count(), 0);
}

// Each edit is checked from three sides: the text the row shows afterwards, the value the button
// itself holds, and the event raised.
TEST_F(UxObjectInspector_, EditsWriteThroughReflectionByKindAndRaiseNodeChanged) {
    struct TEdit {
        const char* Path;
        const char* Typed;
        const char* Shown;
        // Asks the button directly, so a row that merely repeated the typed text would not pass.
        std::function<bool(TButton*)> Holds;
    };
    // The edits build up on the same button, so their order matters. Anchors start as
    // [akLeft,akTop], the akRight row adds its element, and the later bottom alignment changes the
    // set again, which gives the [akLeft,akRight,akBottom] expected after the loop. The Enabled
    // row types false in lower case and expects the row's own spelling, False.
    const TEdit edits[] = {
        {"Width", "120", "120", [](TButton* b) { return b->Width() == 120; }},
        {"Position.Y", "-16", "-16", [](TButton* b) { return b->Position()->Y() == -16; }},
        {"Text", "Send it", "Send it", [](TButton* b) { return b->Text() == QStringLiteral("Send it"); }},
        {"Enabled", "false", "False", [](TButton* b) { return !b->Enabled(); }},
        {"Anchors.akRight", "True", "True",
         [](TButton* b) { return b->Anchors().Contains(akRight) && b->Anchors().Contains(akLeft); }},
        {"Align", "Bottom", "Bottom", [](TButton* b) { return b->Align() == TAlignLayout::Bottom; }},
        {"FontColor", "claRed", "claRed", [](TButton* b) { return b->FontColor() == TAlphaColors::Red; }},
        {"FontColor", "xFF102030", "xFF102030", [](TButton* b) { return b->FontColor() == AlphaColor(0xFF102030); }},
        {"Cursor", "crHandPoint", "crHandPoint", [](TButton* b) { return b->Cursor() == crHandPoint; }},
        {"TabOrder", "3", "3", [](TButton* b) { return b->TabOrder() == 3; }},
        {"Name", "Send", "Send", [](TButton* b) { return b->Name() == QStringLiteral("Send"); }},
    };
    for (const TEdit& edit : edits) {
        ChangedPaths.clear();
        const QString path = QString::fromLatin1(edit.Path);
        Inspector->SetNodeText(Node(path), QString::fromUtf8(edit.Typed));
        EXPECT_EQ(Text(path), QString::fromUtf8(edit.Shown)) << edit.Path;
        EXPECT_TRUE(edit.Holds(B1)) << edit.Path;
        // Exactly one event, and for the row that was edited. Turning on Anchors.akRight also
        // changes the text of the Anchors row, but that row is not reported.
        EXPECT_EQ(ChangedPaths, QStringList{path}) << edit.Path;
    }
    EXPECT_EQ(Text("Anchors"), QStringLiteral("[akLeft,akRight,akBottom]"))
        << "the set's row follows its elements (and the bottom alignment's anchors)";

    // The same text again changes nothing and tells nobody.
    ChangedPaths.clear();
    Inspector->SetNodeText(Node("Text"), QStringLiteral("Send it"));
    EXPECT_TRUE(ChangedPaths.isEmpty());
}

TEST_F(UxObjectInspector_, ATextThePropertyRefusesRaisesTheConversionErrorAndKeepsTheValue) {
    struct TBad {
        const char* Path;
        const char* Typed;
        const char* Message;
    };
    // The message shows which conversion refused the text. An unknown colour name is finally tried
    // as a number, so claNoSuch gives the integer message, while a wrong name for an enumeration
    // or a boolean gives the general one. Booleans take only their names: neither yes nor 1 will
    // do.
    const TBad bad[] = {
        {"Width", "wide", "'wide' is not a valid floating point value"},
        {"Width", "NAN", "'NAN' is not a valid floating point value"}, // no place or size of no number
        {"TabOrder", "1.5", "'1.5' is not a valid integer value"},
        {"TabOrder", "99999999999", "'99999999999' is not a valid integer value"}, // beyond its 32 bits
        {"Align", "Everywhere", "Invalid property value"},
        {"Enabled", "yes", "Invalid property value"},
        {"Anchors.akRight", "1", "Invalid property value"},
        {"FontColor", "claNoSuch", "'claNoSuch' is not a valid integer value"},
        {"Name", "2 words", "Component name \"2 words\" is not valid"},
    };
    for (const TBad& b : bad) {
        ChangedPaths.clear();
        const QString path = QString::fromLatin1(b.Path);
        // Read before the attempt, so the comparison after it does not depend on the default value
        // of the property.
        const QString before = Text(path);
        try {
            Inspector->SetNodeText(Node(path), QString::fromUtf8(b.Typed));
            // Reached only when the text was accepted. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << b.Path << " took " << b.Typed;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(b.Message)) << b.Path;
        }
        // A refusal must leave no trace: the row shows the old text and no event has been raised.
        EXPECT_EQ(Text(path), before) << b.Path;
        EXPECT_TRUE(ChangedPaths.isEmpty()) << b.Path;
    }
}

TEST_F(UxObjectInspector_, AReferenceNamesAComponentOfTheFormOfItsClass) {
    Inspector->SetInspectedObject(Form.get());
    TUxInspectorNode* active = Node("ActiveControl");
    ASSERT_TRUE(active);
    EXPECT_EQ(active->Editor(), TUxInspectorEditor::List);
    // No name, then the form's named controls by name; the inspector itself is unnamed.
    EXPECT_EQ(active->Choices(), (QStringList{QString(), "B1", "R1"}));
    // The name is found in spite of its letter case, and the row then shows the component's own
    // spelling, R1.
    Inspector->SetNodeText(active, QStringLiteral("r1"));
    EXPECT_EQ(Form->ActiveControl(), R1);
    EXPECT_EQ(active->Text(), QStringLiteral("R1"));
    // A name that no component bears is refused, and the reference set before it stays.
    EXPECT_THROW(Inspector->SetNodeText(active, QStringLiteral("Nobody")), EPropertyError);
    EXPECT_EQ(Form->ActiveControl(), R1);
    // The empty choice clears the reference.
    Inspector->SetNodeText(active, QString());
    EXPECT_EQ(Form->ActiveControl(), nullptr);

    // A freed object leaves the inspector empty.
    Inspector->SetInspectedObject(R1);
    // The object goes while it is still being inspected, so the inspector has to notice this by
    // itself. R1 dangles from here on, and only the inspector is asked afterwards.
    delete R1;
    EXPECT_EQ(Inspector->InspectedObject(), nullptr);
    EXPECT_EQ(Inspector->Count(), 0);
}

// Mouse and keys as the form's window receives them.
class UxObjectInspectorClicks_ : public UxObjectInspector_ {
protected:
    // The window of the form is a scroll area. Qt delivers the mouse events of its contents to the
    // viewport, so that is where the tests send them.
    QWidget* Viewport() const { return qobject_cast<QAbstractScrollArea*>(Form->Window())->viewport(); }
    // The last argument is the state of the buttons after the event, as Qt defines it: the left
    // button for a press and none for its release. The event is delivered before the call returns,
    // so it can live on the stack.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, Viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &e);
    }
    // A single click into the value of the row, where the form shows it.
    QWidget* ClickValue(const QString& path) {
        auto* tree = static_cast<QTreeView*>(Inspector->EmbeddedWidget());
        // An invalid index stands for the root. Each part of the path is then looked up by its
        // caption in column 0 among the children of the row found before: Margins.Left finds
        // Margins at the top, opens it, and finds Left below it.
        QModelIndex index;
        for (const QString& part : path.split(u'.')) {
            const QAbstractItemModel* model = tree->model();
            for (int row = 0; row < model->rowCount(index); ++row)
                if (model->index(row, 0, index).data().toString() == part) {
                    index = model->index(row, 0, index);
                    break;
                }
            // The children have a place on the screen only when their parent is open, and
            // visualRect needs that place.
            tree->expand(index);
        }
        const QModelIndex value = index.siblingAtColumn(1);
        // Scrolling comes before measuring, because the rectangle is relative to the viewport and
        // moves with the scroll position.
        tree->scrollTo(value);
        const QRect cell = tree->visualRect(value);
        // The tree covers the inspector: its points are the inspector's.
        const QPoint at = tree->viewport()->mapTo(tree, cell.center());
        // Three steps lead from the cell to the window: from the viewport of the tree to the tree,
        // which adds the header and the frame, then from the inspector to the form, and last
        // rounding to whole pixels.
        const QPointF scene = Inspector->LocalToAbsolute({float(at.x()), float(at.y())}).ToQt();
        Mouse(QEvent::MouseButtonPress, scene.toPoint(), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, scene.toPoint(), Qt::NoButton);
        // The editor that the click opened in the cell, or null when none did. Callers cast it to
        // the widget they expect, so a wrong kind of editor shows up as null as well.
        return tree->indexWidget(value);
    }
    // The view commits an editor's text after the key, from its event loop.
    void Enter(QWidget* editor) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        Application()->ProcessMessages();
    }
    // Answers the application's dialogs during the test and keeps their texts, so a refused value
    // can be checked by its message with nobody there to close it.
    TAnsweringDialogs Dialogs;
};

TEST_F(UxObjectInspectorClicks_, ASingleClickOpensTheEditorOfTheKindAndItsValueIsWritten) {
    // Shown first, because the clicks are aimed at the rectangles of cells that have been laid
    // out.
    Form->Show();
    auto* combo = qobject_cast<QComboBox*>(ClickValue(QStringLiteral("Align")));
    ASSERT_TRUE(combo) << "an enumeration chooses from its names";
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("None"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Client")));
    // Qt emits activated only for a choice made by the user and not for setCurrentIndex, so the
    // test emits it. No messages are processed before the next check: the value has to be written
    // during the signal.
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(B1->Align(), TAlignLayout::Client);
    EXPECT_EQ(ChangedPaths, QStringList{"Align"});

    auto* color = qobject_cast<QComboBox*>(ClickValue(QStringLiteral("FontColor")));
    ASSERT_TRUE(color);
    EXPECT_TRUE(color->isEditable()) << "a colour by name or by its digits";
    // findText gives -1 for a missing name, and the icon of that index is null, so this also fails
    // when claRed is not in the list.
    EXPECT_FALSE(color->itemIcon(color->findText(QStringLiteral("claRed"))).isNull()) << "with a swatch";

    auto* line = qobject_cast<QLineEdit*>(ClickValue(QStringLiteral("Margins.Left")));
    ASSERT_TRUE(line) << "a number in a line";
    EXPECT_EQ(line->text(), QStringLiteral("0"));
    // Setting the text alone does not stand for a finished edit; the Return key sent next commits
    // it.
    line->setText(QStringLiteral("8"));
    Enter(line);
    EXPECT_EQ(B1->Margins()->Left(), 8);

    // A refused text reaches the application's handler (which ends it with a
    // full stop); the value stays.
    line = qobject_cast<QLineEdit*>(ClickValue(QStringLiteral("Opacity")));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("clear"));
    // The test needs no try block, because the refusal arises inside the event loop and ends as a
    // dialog.
    Enter(line);
    // The list has exactly one entry, so none of the earlier edits in this test raised a dialog.
    EXPECT_EQ(Dialogs.Texts(), QStringList{"'clear' is not a valid floating point value."});
    EXPECT_EQ(Text("Opacity"), QStringLiteral("1"));
    Form->Hide();
}

} // namespace
