// Form text with the real controls: a design read into a live form comes
// back byte for byte, builds the controls with their parents, order and
// properties, binds its handlers, keeps what it does not know, and carries
// pictures and gradients.

#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/rtl/method_table.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/frame.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The form that the sample designs are read into. It declares no fields for the controls, so the
// tests find them by name with FindComponent.
class TOrdersForm : public TForm {
    KV_OBJECT(TOrdersForm, TForm)
public:
    using TForm::TForm;
    // Counts the calls of SaveClick, so a test can tell that a handler named in the text reached
    // this very form.
    int Clicks = 0;
    void SaveClick(TObject*) { ++Clicks; }
    // Empty on purpose of the design: "OnShow = FormShow" needs a method to bind to, and the
    // writer needs its name to write the line back.
    void FormShow(TObject*) {}
};
// The text names handlers as plain words, so each method that a design refers to must be
// registered under its name. An unregistered one is a read error, as the "Missing" case below
// shows.
KV_METHOD_ADDRESS(TOrdersForm, SaveClick);
KV_METHOD_ADDRESS(TOrdersForm, FormShow);

// A frame and a form family with designs of their own.
class TBarFrame : public TFrame {
    KV_OBJECT(TBarFrame, TFrame)
public:
    using TFrame::TFrame;
};

// Adds nothing in code. What sets it apart from TDerivedForm is the design registered for each
// class.
class TBaseForm : public TForm {
    KV_OBJECT(TBaseForm, TForm)
public:
    using TForm::TForm;
};

class TDerivedForm : public TBaseForm {
    KV_OBJECT(TDerivedForm, TBaseForm)
public:
    using TBaseForm::TBaseForm;
};

// Two tests call this, so in one run the same classes and designs may be registered more than
// once, and both kinds of registration have to accept that.
void RegisterDesigns() {
    // The frame's class appears only as a word in the text of an inline object, so the reader must
    // be able to find it by name. The two forms are created through their C++ types and are not
    // listed here.
    RegisterClasses({TBarFrame::StaticClass()});
    // The label is called Caption, which makes it a component of the frame and not a property. The
    // inline test overrides it under this name.
    RegisterFormResource(TBarFrame::StaticClass(), QStringLiteral("object BarFrame: TBarFrame\n"
                                                                  "  object Caption: TLabel\n"
                                                                  "    Text = 'frame'\n"
                                                                  "  end\n"
                                                                  "end\n"));
    // Only this design sets the form's caption, so a derived form that shows "Base" must have read
    // it.
    RegisterFormResource(TBaseForm::StaticClass(), QStringLiteral("object BaseForm: TBaseForm\n"
                                                                  "  Caption = 'Base'\n"
                                                                  "  object Label1: TLabel\n"
                                                                  "    Text = 'base'\n"
                                                                  "  end\n"
                                                                  "end\n"));
    // Label1 is marked inherited and changes the label from the base design, while Extra is a new
    // object. Together they cover both ways a derived design builds on its ancestor.
    RegisterFormResource(TDerivedForm::StaticClass(), QStringLiteral("inherited DerivedForm: TDerivedForm\n"
                                                                     "  inherited Label1: TLabel\n"
                                                                     "    Text = 'derived'\n"
                                                                     "  end\n"
                                                                     "  object Extra: TRectangle\n"
                                                                     "  end\n"
                                                                     "end\n"));
}

// The designs here are typed with bare line feeds, while the writer ends its lines with CR LF
// unless told otherwise. Text to be compared byte for byte goes through this first.
QString Crlf(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// As the writer writes it.
const char* kOrders = "object Orders: TOrdersForm\n"
                      "  Left = 0\n"
                      "  Top = 0\n"
                      "  Caption = 'Orders'\n"
                      "  ClientHeight = 300\n"
                      "  ClientWidth = 400\n"
                      "  Fill.Color = claWhitesmoke\n"
                      "  Fill.Kind = Solid\n"
                      "  FormFactor.Width = 320\n"
                      "  FormFactor.Height = 480\n"
                      "  FormFactor.Devices = [Desktop]\n"
                      "  DesignerMasterStyle = 0\n"
                      "  OnShow = FormShow\n"
                      "  object TopBar: TRectangle\n"
                      "    Align = MostTop\n"
                      "    Size.Width = 400.000000000000000000\n"
                      "    Size.Height = 50.000000000000000000\n"
                      "    Size.PlatformDefault = False\n"
                      "    Fill.Color = xFF00B282\n"
                      "    Stroke.Kind = None\n"
                      "    object Title: TLabel\n"
                      "      Align = Client\n"
                      "      Margins.Left = 10.000000000000000000\n"
                      "      Position.X = 10.000000000000000000\n"
                      "      Size.Width = 390.000000000000000000\n"
                      "      Size.Height = 50.000000000000000000\n"
                      "      Size.PlatformDefault = False\n"
                      "      Text = 'Orders of '#351'ubat'\n"
                      "      TextSettings.Font.Size = 24.000000000000000000\n"
                      "      TextSettings.FontColor = claWhite\n"
                      "      TextSettings.HorzAlign = Center\n"
                      "      StyledSettings = [Family, Style]\n"
                      "    end\n"
                      "  end\n"
                      "  object Body: TVertScrollBox\n"
                      "    Align = Client\n"
                      "    Position.Y = 50.000000000000000000\n"
                      "    Size.Width = 400.000000000000000000\n"
                      "    Size.Height = 250.000000000000000000\n"
                      "    Size.PlatformDefault = False\n"
                      "    object Save: TRectangle\n"
                      "      Align = Top\n"
                      "      Cursor = crHandPoint\n"
                      "      Hint = 'Save the order'\n"
                      "      Margins.Top = 5.000000000000000000\n"
                      "      Opacity = 0.500000000000000000\n"
                      "      Position.Y = 5.000000000000000000\n"
                      "      Size.Width = 400.000000000000000000\n"
                      "      Size.Height = 30.000000000000000000\n"
                      "      Size.PlatformDefault = False\n"
                      "      TabOrder = 2\n"
                      "      OnClick = SaveClick\n"
                      "      Fill.Kind = Gradient\n"
                      "      Fill.Gradient.Points = <\n"
                      "        item\n"
                      "          Color = claRed\n"
                      "          Offset = 0.000000000000000000\n"
                      "        end\n"
                      "        item\n"
                      "          Color = claBlue\n"
                      "          Offset = 1.000000000000000000\n"
                      "        end>\n"
                      "      Fill.Gradient.StartPosition.X = 0.500000000000000000\n"
                      "      Fill.Gradient.StopPosition.X = 0.500000000000000000\n"
                      "      XRadius = 8.000000000000000000\n"
                      "      YRadius = 8.000000000000000000\n"
                      "      Corners = [TopLeft, BottomRight]\n"
                      "    end\n"
                      "  end\n"
                      "  object Ticker: TTimer\n"
                      "    Enabled = False\n"
                      "    Interval = 250\n"
                      "  end\n"
                      "end\n";

struct FormTextUi : ::testing::Test {
    // The deleter calls TObject::Free, the way the tests here release forms, instead of a plain
    // delete.
    std::unique_ptr<TOrdersForm, void (*)(TOrdersForm*)> Form{nullptr,
                                                              [](TOrdersForm* f) { TObject::Free(f); }};
    // Gives each call a new form, so nothing from an earlier design can leak into the next. The
    // previous form is freed, and pointers to its components are no longer valid afterwards.
    void Read(const QString& text) {
        // This constructor loads no registered design, so what the form holds afterwards comes
        // from the given text alone.
        Form.reset(new TOrdersForm(nullptr, 0));
        Form->AfterConstruction();
        // Throws EReadError on bad input. The form then stays in the fixture, perhaps half filled,
        // until the next Read or the end of the test.
        ReadFormText(Form.get(), text);
    }
};

TEST_F(FormTextUi, ADesignComesBackByteForByte) {
    Read(Crlf(kOrders));
    // Works only because the sample is already in the writer's own form: its order of properties,
    // its 18 decimals and its line ends. A change to any of these in the writer has to be made in
    // the sample too.
    EXPECT_EQ(WriteFormText(Form.get()), Crlf(kOrders));
}

TEST_F(FormTextUi, ADesignBuildsTheLiveFormWithParentsOrderAndProperties) {
    Read(Crlf(kOrders));
    TOrdersForm& f = *Form;
    EXPECT_EQ(f.Caption(), QStringLiteral("Orders"));
    EXPECT_EQ(f.ClientWidth(), 400);
    // The text says claWhitesmoke; the check uses the number, so the name must have been turned
    // into the right colour.
    EXPECT_EQ(f.Fill()->Color(), AlphaColor(0xFFF5F5F5));
    // Looked up on the form even for nested objects such as Title, because the form owns them all
    // whatever their parent is.
    auto* bar = ObjectAs<TRectangle>(f.FindComponent(QStringLiteral("TopBar")));
    auto* title = ObjectAs<TLabel>(f.FindComponent(QStringLiteral("Title")));
    auto* body = ObjectAs<TVertScrollBox>(f.FindComponent(QStringLiteral("Body")));
    auto* save = ObjectAs<TRectangle>(f.FindComponent(QStringLiteral("Save")));
    auto* ticker = ObjectAs<TTimer>(f.FindComponent(QStringLiteral("Ticker")));
    // Stops the test here if a component is absent or of another class, since the lines below
    // follow these pointers.
    ASSERT_TRUE(bar && title && body && save && ticker);
    // Owned by the form, placed where the text nests them, in its order.
    EXPECT_EQ(title->Owner(), &f);
    // Owner and parent differ on purpose: the form frees the label, while the rectangle places and
    // shows it.
    EXPECT_EQ(title->Parent(), bar);
    EXPECT_EQ(save->Parent(), body->Content()) << "a scroll box keeps its children on its content";
    // Non-visual components are children of the form too, as on the platform.
    ASSERT_EQ(f.ChildrenCount(), 3);
    EXPECT_EQ(f.Child(0), bar);
    EXPECT_EQ(f.Child(1), body);
    EXPECT_EQ(ticker->Parent(), &f);
    // Laid out once everything was read.
    EXPECT_EQ(bar->BoundsRect(), TRectF(0, 0, 400, 50));
    // The rectangle is left, top, right, bottom. The bar takes the upper 50 of the form's 300, so
    // the body fills 50 to 300, which is the height of 250 in the text.
    EXPECT_EQ(body->BoundsRect(), TRectF(0, 50, 400, 300));
    // Relative to the scroll box's content: a top margin of 5 and a height of 30 give 5 to 35.
    EXPECT_EQ(save->BoundsRect(), TRectF(0, 5, 400, 35));
    // In the text this letter is written as #351, the decimal code of ş, between two quoted pieces
    // that the reader must join.
    EXPECT_EQ(title->Text(), QString::fromUtf8("Orders of şubat"));
    EXPECT_EQ(title->TextSettings()->Font()->Size(), 24);
    // The set replaces the default instead of adding to it: only family and style still come from
    // the style, which leaves size and colour to the values in the text.
    EXPECT_EQ(title->StyledSettings(), (TStyledSettings{TStyledSetting::Family, TStyledSetting::Style}));
    EXPECT_EQ(save->Cursor(), crHandPoint);
    EXPECT_FLOAT_EQ(save->Opacity(), 0.5f);
    EXPECT_EQ(save->Corners(), (TCorners{TCorner::TopLeft, TCorner::BottomRight}));
    // Points count from 0, so this is the second item of the list, the blue one at offset 1.
    EXPECT_EQ(save->Fill()->Gradient()->Points()->Points(1)->Color(), TAlphaColors::Blue);
    EXPECT_FALSE(ticker->Enabled());
    EXPECT_EQ(ticker->Interval(), 250);
    // The handler is the form's own.
    save->OnClick(save);
    // The text only says SaveClick. One click counted on this form shows that the name was bound
    // to this instance.
    EXPECT_EQ(f.Clicks, 1);
}

TEST_F(FormTextUi, AnOlderDesignLosesNothing) {
    // The older notation of sizes and an unknown property of a control.
    Read(QStringLiteral("object F: TOrdersForm\n"
                        "  object Panel: TLayout\n"
                        "    Width = 120.000000000000000000\n"
                        "    Height = 30.000000000000000000\n"
                        "    StyleName = 'panelstyle'\n"
                        "    Future.Setting = True\n"
                        "  end\n"
                        "end\n"));
    auto* panel = ObjectAs<TLayout>(Form->FindComponent(QStringLiteral("Panel")));
    ASSERT_NE(panel, nullptr);
    // The old Width line has to reach the same size that Size.Width sets.
    EXPECT_EQ(panel->Width(), 120);
    // Written with bare line feeds, so the pieces searched for below can be typed without CR.
    const QString written = WriteFormText(Form.get(), QStringLiteral("\n"));
    // The value is kept but the notation moves on: Width is read, Size.Width is written.
    EXPECT_TRUE(written.contains(QStringLiteral("    Size.Width = 120.000000000000000000\n")));
    // Searched for as one piece, so the two lines must come back next to each other and in their
    // old order, with their values unchanged.
    EXPECT_TRUE(
        written.contains(QStringLiteral("    StyleName = 'panelstyle'\n    Future.Setting = True\n")));
}

TEST_F(FormTextUi, PicturesTravelAsPngBytes) {
    // A second form beside the fixture's, because Read replaces the fixture's form while this one
    // still holds the original picture.
    std::unique_ptr<TOrdersForm, void (*)(TOrdersForm*)> source(new TOrdersForm(nullptr, 0),
                                                                [](TOrdersForm* f) { TObject::Free(f); });
    auto* image = new TImage(source.get());
    // The name is what the copy is found by after reading.
    image->SetName(QStringLiteral("Logo"));
    image->SetParent(source.get());
    image->Bitmap()->SetSize(3, 2);
    // The last pixel of the 3 by 2 picture, counting from 0. With unequal sides, a mix-up of rows
    // and columns or a lost last row would show.
    image->Bitmap()->SetPixel(2, 1, TAlphaColors::Red);
    image->SetWrapMode(TImageWrapMode::Stretch);
    const QString text = WriteFormText(source.get());
    EXPECT_TRUE(text.contains(QStringLiteral("MultiResBitmap = <")));
    // Picture data is written as a binary value in braces, inside an item of the bitmap list.
    EXPECT_TRUE(text.contains(QStringLiteral("PNG = {")));
    Read(text);
    auto* copy = ObjectAs<TImage>(Form->FindComponent(QStringLiteral("Logo")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Bitmap()->Width(), 3);
    EXPECT_EQ(copy->Bitmap()->Pixel(2, 1), TAlphaColors::Red);
    EXPECT_EQ(copy->WrapMode(), TImageWrapMode::Stretch);
    // Writing the copy must give the same text again, so the picture has to survive decoding and
    // encoding without any change to its bytes.
    EXPECT_EQ(WriteFormText(Form.get()), text);
}

TEST_F(FormTextUi, BadValuesNameTheControlAndProperty) {
    // One property line to put into the rectangle R, and the full message it must lead to.
    struct TCase {
        const char* Line;
        const char* Message;
    };
    // Each line fails in a different kind of value: an enumeration, a colour name, a set with one
    // good and one bad element, a string where a number belongs, and a handler nobody registered.
    // The message gives the whole path, so a nested property reads R.Fill.Color.
    const TCase cases[] = {
        {"Align = Sideways", "Error reading R.Align: Invalid property value"},
        {"Fill.Color = claNoSuchColour", "Error reading R.Fill.Color: Invalid property value"},
        {"Corners = [TopLeft, Middle]", "Error reading R.Corners: Invalid property value"},
        {"Opacity = 'half'", "Error reading R.Opacity: Invalid property value"},
        {"OnClick = Missing", "Error reading R.OnClick: Invalid property value"},
    };
    for (const TCase& c : cases) {
        // Only the inserted line differs between the cases, so the rest of the design cannot be
        // the cause of the error.
        const QString text =
            QStringLiteral("object F: TOrdersForm\n  object R: TRectangle\n    %1\n  end\nend\n")
                .arg(QString::fromUtf8(c.Line));
        try {
            Read(text);
            // Reached only if the bad line was accepted. It names the line and lets the remaining
            // cases run.
            ADD_FAILURE() << c.Line;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

TEST_F(FormTextUi, InheritedFormsReadTheirAncestorsDesignFirst) {
    RegisterDesigns();
    // Create reads the designs from the base class down: first BaseForm, then DerivedForm on top
    // of it.
    auto* form = TCommonCustomForm::Create<TDerivedForm>(nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Base"));
    // Both designs name the form, and the one read last wins. The caption appears only in the base
    // design and so stays "Base".
    EXPECT_EQ(form->Name(), QStringLiteral("DerivedForm"));
    auto* label = ObjectAs<TLabel>(form->FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(label, nullptr);
    // Proves the order: with the base design read last, the text would be "base".
    EXPECT_EQ(label->Text(), QStringLiteral("derived"));
    EXPECT_NE(form->FindComponent(QStringLiteral("Extra")), nullptr);
    // Label1 and Extra. A reader that created a new object for "inherited Label1" would end up
    // with three.
    EXPECT_EQ(form->ComponentCount(), 2) << "inherited reads into the existing component";
    TObject::Free(form);
    // An inherited object the ancestor does not have is refused.
    Form.reset(new TOrdersForm(nullptr, 0));
    // TOrdersForm has no design registered here, so there is no Nope to continue from and the
    // reader must not create one.
    EXPECT_THROW(
        ReadFormText(Form.get(),
                     QStringLiteral("object F: TOrdersForm\n  inherited Nope: TLabel\n  end\nend\n")),
        EReadError);
}

TEST_F(FormTextUi, InlineFramesBringTheirOwnDesignAndTakeOverrides) {
    RegisterDesigns();
    // The frame is placed with the word inline, and its label is marked inherited because it comes
    // from the frame's own design. The label is then changed for this one use.
    const QString text = QStringLiteral("object F: TOrdersForm\n"
                                        "  inline Bar1: TBarFrame\n"
                                        "    Align = Top\n"
                                        "    inherited Caption: TLabel\n"
                                        "      Text = 'override'\n"
                                        "    end\n"
                                        "  end\n"
                                        "end\n");
    // Reading the inline object first builds the frame from its registered design, which creates
    // the label with "frame", and then applies the nested lines, which turn it into "override".
    Read(text);
    auto* frame = ObjectAs<TBarFrame>(Form->FindComponent(QStringLiteral("Bar1")));
    ASSERT_NE(frame, nullptr);
    // Searched for on the frame and not on the form: names inside a frame belong to the frame, so
    // several frames of one class can each have a Caption.
    auto* caption = ObjectAs<TLabel>(frame->FindComponent(QStringLiteral("Caption")));
    ASSERT_NE(caption, nullptr) << "the frame owns what its design holds";
    EXPECT_EQ(caption->Text(), QStringLiteral("override"));
    EXPECT_EQ(caption->Parent(), frame);
    EXPECT_EQ(frame->Align(), TAlignLayout::Top);
    // Written again it stays an inline frame with inherited children, and
    // reads back to the same.
    const QString written = WriteFormText(Form.get(), QStringLiteral("\n"));
    // Written as "object" instead, the next read would no longer treat it as a frame with a design
    // of its own.
    EXPECT_TRUE(written.contains(QStringLiteral("  inline Bar1: TBarFrame\n")));
    EXPECT_TRUE(written.contains(QStringLiteral("    inherited Caption: TLabel\n")));
    // This replaces the form, so frame and caption from above must not be used after it.
    Read(written);
    // A second round must change nothing, so the overrides neither pile up nor get lost when a
    // design is saved again and again.
    EXPECT_EQ(WriteFormText(Form.get(), QStringLiteral("\n")), written);
}

} // namespace
