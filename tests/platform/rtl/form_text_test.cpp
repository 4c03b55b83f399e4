// Form text: the document round trip, the parser's refusals, and reading
// into and writing from live components of a small test hierarchy.

#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/rtl/method_table.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kv;

namespace {

// ------------------------------------------------------------ document

QString Crlf(const char* text) {
    // Expects bare "\n" in the literal; a "\r\n" already there would become "\r\r\n".
    // WriteFormText uses CRLF when no line break is passed, so texts compared with its default
    // output go through here.
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Parses each text into a document, prints it and expects the very same characters. The document
// must therefore keep how a value was spelled, not just what it means: $00FF00FF stays
// hexadecimal, and 2.5s keeps its suffix.
TEST(FormTextDocument, PlatformLayoutRoundTripsByteForByte) {
    struct TCase {
        const char* Why;
        const char* Text;
    };
    // The texts are already in the printer's own layout, otherwise they could not come back
    // unchanged. Blanks before a line break, as after "Caption =" or on the empty line in the
    // list, belong to that layout. The long string breaks after 64 characters, leaving 'tail' for
    // the next line, and the 34 bytes of Long split into 32 and 2.
    const TCase cases[] = {
        {"nesting, inherited and inline with a child position, an unnamed object",
         "inherited Form2: TForm2\n"
         "  Caption = 'Form2'\n"
         "  object Panel1: TPanel\n"
         "    inline Frame11: TFrame1 [2]\n"
         "      inherited Label1: TLabel\n"
         "      end\n"
         "    end\n"
         "  end\n"
         "  object TTimer\n"
         "  end\n"
         "end\n"},
        {"numbers as written, identifiers, dotted names, sets", "object F: TF\n"
                                                                "  Left = -12\n"
                                                                "  Color = $00FF00FF\n"
                                                                "  Ratio = 0.100000001490116100\n"
                                                                "  Scale = 2.5s\n"
                                                                "  Big = 1.5E10\n"
                                                                "  Align = Client\n"
                                                                "  Fill.Color = claWhite\n"
                                                                "  DataSource = DataModule1.Source\n"
                                                                "  Anchors = [akLeft, akTop]\n"
                                                                "  Sides = []\n"
                                                                "end\n"},
        {"strings: quote and controls as codes, non-ASCII as #nnn",
         "object F: TF\n"
         "  Caption = 'It'#39's'#13#10'Kaydet '#351\n"
         "  Hint = ''\n"
         "end\n"},
        {"a string longer than 64 characters continues with + on deeper lines",
         "object F: TF\n"
         "  Caption = \n"
         "    '0123456789012345678901234567890123456789012345678901234567890123' +\n"
         "    'tail'\n"
         "end\n"},
        {"lists, a long string in a list starts on a line of its own",
         "object F: TF\n"
         "  Lines.Strings = (\n"
         "    'one'\n"
         "    12\n"
         "    \n"
         "      '0123456789012345678901234567890123456789012345678901234567890123' +\n"
         "      '4')\n"
         "  Empty = ()\n"
         "end\n"},
        {"collections with an item order and empty items", "object F: TF\n"
                                                           "  Items = <\n"
                                                           "    item\n"
                                                           "      Width = 10\n"
                                                           "      Sub.Items = <\n"
                                                           "        item\n"
                                                           "        end>\n"
                                                           "    end\n"
                                                           "    item [3]\n"
                                                           "    end>\n"
                                                           "  None = <>\n"
                                                           "end\n"},
        {"binary: short on the line, 32 bytes and more in lines of 32",
         "object F: TF\n"
         "  Short = {0A0B0C}\n"
         "  Long = {\n"
         "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n"
         "    2021}\n"
         "end\n"},
    };
    for (const TCase& c : cases) {
        // The literals use "\n", so only the CRLF pass has to convert them.
        for (const QString& lb : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
            QString text = QString::fromUtf8(c.Text);
            if (lb == u"\r\n") text.replace(QStringLiteral("\n"), lb);
            // The line break is detected from the text and handed to the printer, so a text keeps
            // its own line ends.
            EXPECT_EQ(FormTextLineBreak(text), lb) << c.Why;
            EXPECT_EQ(PrintFormText(ParseFormText(text), FormTextLineBreak(text)), text) << c.Why;
        }
    }
}

// The input is deliberately not in the printer's layout: stray blanks, mixed case and a value over
// two lines must still decode to the same data.
TEST(FormTextDocument, ValuesDecodeAsTheTextSaysThem) {
    const TFormTextObject obj = ParseFormText(QStringLiteral("object F: TF\n"
                                                             "  S = 'It''s'#13#10 + #$41'b'\n"
                                                             "  Set = [a,b , c]\n"
                                                             "  Bin = { 0a 0B\n 0c }\n"
                                                             "  Neg = -$10\n"
                                                             "end"));
    // The property is called S but found as "s", so the lookup ignores case. A doubled quote is
    // one quote, #13#10 is CRLF, "+" joins the parts, and #$41 is a hexadecimal code for A, which
    // gives It's, a line break and Ab.
    EXPECT_EQ(obj.FindProperty(u"s")->Value.Text, QStringLiteral("It's\r\nAb"));
    EXPECT_EQ(obj.FindProperty(u"Set")->Value.Elements, (QStringList{"a", "b", "c"}));
    // Hex digits may be in either case, and blanks and line breaks between the bytes are skipped.
    EXPECT_EQ(obj.FindProperty(u"Bin")->Value.Bytes, QByteArray("\x0A\x0B\x0C"));
    std::int64_t n = 0;
    EXPECT_TRUE(obj.FindProperty(u"Neg")->Value.ToInt64(n));
    // $10 is 16 in hexadecimal, and the minus sign applies to the whole number.
    EXPECT_EQ(n, -16);
    // The value runs on to the fifth line, but the property reports the line where it starts.
    EXPECT_EQ(obj.FindProperty(u"Bin")->Line, 4);
}

TEST(FormTextDocument, MalformedTextIsRefusedWithItsLine) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    const TCase cases[] = {
        {"object F: TF\n  Caption 'x'\nend", "'=' expected on line 2"},
        {"object F: TF\n  Caption = 'x\nend", "Unterminated string on line 2"},
        {"object F: TF\n  Caption = 'a' +\nend", "String expected on line 3"},
        {"object F: TF\n  B = {0A0}\nend", "Invalid binary value on line 2"},
        {"object F: TF\n  B = {0G}\nend", "Invalid binary value on line 2"},
        {"object F: TF\n  C = #70000\nend", "Invalid character code on line 2"},
        {"object F: TF\n  N = 12ab\nend", "Invalid number on line 2"},
        {"object F: TF\n  Caption = 'x'\n", "'end' expected on line 3"},
        {"object F: TF\nend\nobject G: TG\nend", "Text after the last 'end' on line 3"},
        {"thing F: TF\nend", "'object' expected on line 1"},
        {"object F: TF\n  X = )\nend", "Invalid property value on line 2"},
        {"object F: TF\n  Items = < thing end >\nend", "'item' expected on line 2"},
        {"object F.G: TF\nend", "Invalid component name on line 1"},
    };
    for (const TCase& c : cases) {
        try {
            ParseFormText(QString::fromUtf8(c.Text));
            // Reached only when the parser took the text without complaint.
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Text;
        }
    }
    // Hostile nesting ends as an error, not as a stack overflow.
    const QString deep = QStringLiteral("object F: TF\n  L = ") + QString(5000, u'(') + QString(5000, u')') +
                         QStringLiteral("\nend");
    // Only the exception type is checked, so the permitted depth can change without touching this
    // test as long as it stays below 5000.
    EXPECT_THROW(ParseFormText(deep), EReadError);
}

// A value is cut to 16 significant digits and then filled with zeros to 18 decimals: 0.1f widened
// is 0.10000000149011611938, of which 0.1000000014901161 remains, followed by 00. A value too
// small for 18 decimals, such as 1.5e-20, becomes plain zero, negative zero loses its sign, and
// 1e20 switches to an exponent.
TEST(FormTextDocument, FloatsAreWrittenAsThePlatformWritesThem) {
    struct TCase {
        double Value;
        const char* Text;
    };
    const TCase cases[] = {
        {176, "176.000000000000000000"},
        {0, "0.000000000000000000"},
        {-0.0, "0.000000000000000000"},
        {static_cast<double>(0.1f), "0.100000001490116100"}, // single-precision fields
        {0.1, "0.100000000000000000"},
        {-2.5, "-2.500000000000000000"},
        {1234567.125, "1234567.125000000000000000"},
        {1.5e-20, "0.000000000000000000"},
        {0.0000123456789, "0.000012345678900000"},
        {0.9999999999999999999, "1.000000000000000000"},
        {1e20, "1E+20"},
    };
    for (const TCase& c : cases) EXPECT_EQ(FormTextFloat(c.Value), QString::fromUtf8(c.Text)) << c.Value;
    double back = 0;
    // The suffix for a single is accepted on reading, although FormTextFloat does not write it in
    // the cases above.
    EXPECT_TRUE(FormTextToDouble(QStringLiteral("2.5s"), back));
    EXPECT_EQ(back, 2.5);
}

// ------------------------------------------------------------ live components

enum TBoxKind { bkPlain, bkFramed, bkRound };
// Only strings are passed, so a name is tied to its value by position. The list must follow the
// order of the enumerators.
KV_REFLECT_ENUM(TBoxKind, "bkPlain", "bkFramed", "bkRound")
enum TBoxSide { bsLeft, bsTop, bsRight, bsBottom };
KV_REFLECT_ENUM(TBoxSide, "bsLeft", "bsTop", "bsRight", "bsBottom")
using TBoxSides = TSet<TBoxSide, 1>;
KV_REFLECT_SET(TBoxSides)

QStringList gLoaded;

// A sub-object without a line of its own in the text: its fields appear under a dotted path such
// as Margins.Left.
class TBoxMargins : public TPersistent {
    KV_OBJECT(TBoxMargins, TPersistent)
public:
    double FLeft = 0;
    double FTop = 0;
};
KV_REFLECT(TBoxMargins) {
    // No default is declared for these doubles, yet zero is not written: the form text sets
    // Margins.Left and has no line for Margins.Top.
    c.Published("Left", &TBoxMargins::FLeft, &TBoxMargins::FLeft);
    c.Published("Top", &TBoxMargins::FTop, &TBoxMargins::FTop);
}

class TBoxItem : public TCollectionItem {
    KV_OBJECT(TBoxItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    QString FCaption;
    int FWidth = 0;
};
// Height is not published, so the "Height = 7" in kBoxForm is unknown to the class and must still
// survive reading and writing.
KV_REFLECT(TBoxItem) {
    c.Published("Caption", &TBoxItem::FCaption, &TBoxItem::FCaption);
    // A width of 0 is the default, which is why the second item of kBoxForm has no Width line.
    c.Published("Width", &TBoxItem::FWidth, &TBoxItem::FWidth).Default(0);
}

// A component placed in another one, as controls are.
class TBox : public TComponent {
    KV_OBJECT(TBox, TComponent)
public:
    // The owner is passed here, while the visual parent is set separately with SetParentBox. The
    // two may differ: Box3 sits in Box1 but belongs to the form.
    explicit TBox(TComponent* owner) : TComponent(owner) {}
    ~TBox() override {
        // A child may outlive this box, so its back pointer is cleared before FChildren goes away.
        // The field is set directly because SetParentBox would erase from the list this loop is
        // walking.
        for (TBox* child : FChildren) child->FParent = nullptr;
        SetParentBox(nullptr);
        delete FItems;
    }

    // Leaves the old parent's list first, then joins the end of the new one; null only detaches. A
    // non-null FParent means that this box stands in that parent's FChildren, and the erase relies
    // on it, so both must change together. Setting the same parent again moves the box to the end.
    void SetParentBox(TBox* parent) {
        if (FParent)
            FParent->FChildren.erase(std::find(FParent->FChildren.begin(), FParent->FChildren.end(), this));
        FParent = parent;
        if (parent) parent->FChildren.push_back(this);
    }
    // Reader and writer work with any TComponent and know nothing of boxes, so nesting reaches
    // them only through these overrides.
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* value) override { SetParentBox(ObjectAs<TBox>(value)); }
    bool HasParent() const override { return FParent != nullptr; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override {
        // The order of FChildren is the order in which the children are written. The root is not
        // consulted, so a child is reported whoever owns it.
        for (TBox* child : FChildren) proc(child);
    }
    void Loaded() override {
        TComponent::Loaded();
        // Records the order of the calls. The name is already set by this point, since the tests
        // compare the names.
        gLoaded << Name();
    }

    QString FCaption;
    // The starting values here must agree with the defaults declared in the reflection block
    // below. If only one side changed, an untouched box would write a needless line, or a changed
    // value would be dropped from the text.
    int FCount = 0;
    bool FVisible = true;
    TBoxKind FKind = bkPlain;
    TBoxSides FSides{bsLeft, bsTop};
    double FRatio = 0;
    TBoxMargins FMargins;
    // Owned through a raw pointer and deleted in the destructor.
    TCollection* FItems = new TCollection(TBoxItem::StaticClass());
    TStringList FLines;
    TObjectRef<TBox> FBuddy;
    TNotifyEvent FOnClick;
    TBox* FParent = nullptr;
    std::vector<TBox*> FChildren;

    TBoxMargins* Margins() { return &FMargins; }
    TCollection* Items() const { return FItems; }
    TStringList* Lines() { return &FLines; }
};
KV_REFLECT(TBox) {
    // Lets the reader create a box from nothing but the class name in the text, with the owner as
    // the argument.
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The expected texts list the properties in this order, so moving a line here can break their
    // comparison.
    c.Published("Caption", &TBox::FCaption, &TBox::FCaption);
    c.Published("Count", &TBox::FCount, &TBox::FCount).Default(0);
    c.Published("Visible", &TBox::FVisible, &TBox::FVisible).Default(true);
    c.Published("Kind", &TBox::FKind, &TBox::FKind).Default(bkPlain);
    c.Published("Sides", &TBox::FSides, &TBox::FSides).Default(TBoxSides{bsLeft, bsTop});
    c.Published("Ratio", &TBox::FRatio, &TBox::FRatio);
    // Margins, Items and Lines have a getter and no setter: reading fills the existing object in
    // place and never replaces it.
    c.Published("Margins", &TBox::Margins);
    c.Published("Items", &TBox::Items);
    c.Published("Lines", &TBox::Lines);
    // A reference is stored as the name of the other component, as in "Buddy = Box2", and needs
    // that component to be found before it can be set.
    c.Published("Buddy", &TBox::FBuddy, &TBox::FBuddy);
    c.Event("OnClick", &TBox::FOnClick);
}

class TBoxForm : public TBox {
    KV_OBJECT(TBoxForm, TBox)
public:
    using TBox::TBox;
    int FClicks = 0;
    // Counts calls, so that a test can tell that an event reached this very form.
    void ButtonClick(TObject*) { ++FClicks; }
    // The form owns everything it reads, also what sits in its boxes.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override { TBox::GetChildren(proc, root); }
};
KV_REFLECT(TBoxForm) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
// Makes the method findable by name, which "OnClick = ButtonClick" needs. B1Click has no such
// entry, and the test for missing handlers depends on that.
KV_METHOD_ADDRESS(TBoxForm, ButtonClick);

struct FormTextLive : ::testing::Test {
    void SetUp() override {
        // A class can be created from its name in a text only once it is registered; TNoSuchBox is
        // left out and is refused later.
        RegisterClasses({TBox::StaticClass(), TBoxForm::StaticClass()});
        // The list is global, so names from an earlier test would otherwise show up in the next.
        gLoaded.clear();
    }
};

// As the writer writes it, so it must come back byte for byte.
const char* kBoxForm = "object BoxForm1: TBoxForm\n"
                       "  Caption = 'Main'\n"
                       "  Count = 3\n"
                       "  Kind = bkFramed\n"
                       "  Sides = []\n"
                       "  Ratio = 0.500000000000000000\n"
                       "  Margins.Left = 10.000000000000000000\n"
                       "  Items = <\n"
                       "    item\n"
                       "      Caption = 'first'\n"
                       "      Width = 5\n"
                       "      Height = 7\n"
                       "    end\n"
                       "    item\n"
                       "      Caption = 'It'#39's'\n"
                       "    end>\n"
                       "  DesignerMasterStyle = 0\n"
                       "  Lines.Strings = (\n"
                       "    'one'\n"
                       "    'two')\n"
                       "  object Box1: TBox\n"
                       "    Caption = 'Inner'\n"
                       "    Buddy = Box2\n"
                       "    OnClick = ButtonClick\n"
                       "    Unknown.Path = [x]\n"
                       "    object Box3: TBox\n"
                       "      Visible = False\n"
                       "    end\n"
                       "  end\n"
                       "  object Box2: TBox\n"
                       "  end\n"
                       "end\n";

TEST_F(FormTextLive, ReadsIntoTheRootAndWritesTheSameTextBack) {
    TBoxForm form(nullptr);
    // A different name beforehand shows that the one in the text replaces it.
    form.SetName(QStringLiteral("Design"));
    ReadFormText(&form, Crlf(kBoxForm));

    EXPECT_EQ(form.Name(), QStringLiteral("BoxForm1"));
    EXPECT_EQ(form.FCaption, QStringLiteral("Main"));
    EXPECT_EQ(form.FKind, bkFramed);
    EXPECT_TRUE(form.FSides.IsEmpty());
    EXPECT_EQ(form.FMargins.FLeft, 10.0);
    ASSERT_EQ(form.FItems->Count(), 2);
    // The text spells the quote as #39 between two strings, and the value holds a plain quote.
    EXPECT_EQ(form.FItems->ItemAs<TBoxItem>(1)->FCaption, QStringLiteral("It's"));
    EXPECT_EQ(form.FLines.Text(), QStringLiteral("one\r\ntwo\r\n"));
    // Everything is owned by the root and placed where the text nests it.
    auto* box1 = ObjectAs<TBox>(form.FindComponent(QStringLiteral("Box1")));
    auto* box2 = ObjectAs<TBox>(form.FindComponent(QStringLiteral("Box2")));
    auto* box3 = ObjectAs<TBox>(form.FindComponent(QStringLiteral("Box3")));
    // Stops here if a box is missing, because the lines below dereference all three.
    ASSERT_TRUE(box1 && box2 && box3);
    EXPECT_EQ(box3->FParent, box1);
    EXPECT_EQ(box1->FParent, &form);
    // Direct children only, in the order of the text. Box3 is owned by the form but sits in Box1,
    // so it is not listed.
    EXPECT_EQ(form.FChildren, (std::vector<TBox*>{box1, box2}));
    EXPECT_FALSE(box3->FVisible);
    // References are resolved after everything was read; handlers bind to the root.
    EXPECT_EQ(box1->FBuddy, box2);
    // Fires the event as a click would; the count rises on the form, not on the box.
    box1->FOnClick(box1);
    EXPECT_EQ(form.FClicks, 1);
    // Loaded runs once per component, in reading order, after the whole text.
    EXPECT_EQ(gLoaded, (QStringList{"BoxForm1", "Box1", "Box3", "Box2"}));
    EXPECT_FALSE(form.HasState(csLoading));

    // Height, DesignerMasterStyle and Unknown.Path are published by no class here. They must
    // nevertheless come back in their old places, so that writing a form does not lose what it
    // does not understand.
    EXPECT_EQ(WriteFormText(&form), Crlf(kBoxForm));
}

TEST_F(FormTextLive, DefaultsAreNotWrittenAndChangesAre) {
    TBoxForm form(nullptr);
    form.SetName(QStringLiteral("F"));
    // A fresh form has only default values and writes just its header. Sides holds left and top by
    // default, which is why kBoxForm needs an explicit "Sides = []" for the empty set.
    EXPECT_EQ(WriteFormText(&form, QStringLiteral("\n")), QStringLiteral("object F: TBoxForm\nend\n"));
    form.FVisible = false;
    form.FSides = TBoxSides{bsRight};
    form.FMargins.FTop = 2;
    // The form owns the child, so nothing here deletes it. Ownership alone does not place it; the
    // call below does. It has no name, hence "object TBox" without one.
    auto* child = new TBox(&form);
    child->SetParentBox(&form);
    EXPECT_EQ(WriteFormText(&form, QStringLiteral("\n")),
              QStringLiteral("object F: TBoxForm\n  Visible = False\n  Sides = [bsRight]\n"
                             "  Margins.Top = 2.000000000000000000\n  object TBox\n  end\nend\n"));
}

// The same text is read twice. Without a hook the first error is thrown and ends the reading; with
// a hook that marks errors as handled, the bad values are skipped and the rest is still read.
TEST_F(FormTextLive, MissingHandlersAndBadValuesGoThroughTheErrorHook) {
    const QString text = QStringLiteral("object F: TBoxForm\n"
                                        "  object B1: TBox\n"
                                        "    OnClick = B1Click\n"
                                        "    Count = 'many'\n"
                                        "    Caption = 'kept'\n"
                                        "  end\n"
                                        "end\n");
    {
        TBoxForm form(nullptr);
        try {
            ReadFormText(&form, text);
            ADD_FAILURE() << "a missing handler was accepted";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error reading B1.OnClick: Invalid property value"));
        }
        // What was made before the failure stays owned, and out of the loading state.
        EXPECT_FALSE(form.HasState(csLoading));
    }
    TBoxForm form(nullptr);
    TFormTextReader reader;
    QString lastMissing;
    QStringList messages, failed;
    // Only notes the name and leaves the method and the flag as they were, so the handler stays
    // missing and the error hook is called next.
    auto remember = [&](TFormTextReader*, const QString& name, TMethod&, bool&) { lastMissing = name; };
    auto collect = [&](TFormTextReader* r, const QString& message, bool& handled) {
        messages << message;
        // Taken inside the hook because the reader empties both once it has finished.
        failed << r->ErrorComponent() + u'|' + r->ErrorProperty();
        handled = true;
    };
    // Both lambdas are passed by address; as locals of this test they live until after the
    // reading.
    reader.OnFindMethod = TFormTextReader::TFindMethodEvent::Callable(&remember);
    reader.OnError = TFormTextReader::TReaderError::Callable(&collect);
    reader.ReadRootComponent(text, &form);
    EXPECT_EQ(lastMissing, QStringLiteral("B1Click"));
    // One message for each bad line, in the order of the text. 'many' is a string where Count
    // needs a number.
    EXPECT_EQ(messages, (QStringList{"Error reading B1.OnClick: Invalid property value",
                                     "Error reading B1.Count: Invalid property value"}));
    EXPECT_EQ(failed, (QStringList{"B1|OnClick", "B1|Count"})) << "what failed, as values";
    EXPECT_TRUE(reader.ErrorComponent().isEmpty() && reader.ErrorProperty().isEmpty()) << "only while it runs";
    auto* b1 = ObjectAs<TBox>(form.FindComponent(QStringLiteral("B1")));
    ASSERT_NE(b1, nullptr);
    // Caption follows both bad lines, so its value shows that reading went on after them.
    EXPECT_EQ(b1->FCaption, QStringLiteral("kept"));
}

TEST_F(FormTextLive, UnknownClassesAndTakenNamesStopTheReading) {
    TBoxForm form(nullptr);
    EXPECT_THROW(
        ReadFormText(&form, QStringLiteral("object F: TBoxForm\n  object X: TNoSuchBox\n  end\nend")),
        EClassNotFound);
    // A second form, because the first was left half-read by the exception.
    TBoxForm again(nullptr);
    try {
        ReadFormText(
            &again,
            QStringLiteral("object F: TBoxForm\n  object A: TBox\n  end\n  object a: TBox\n  end\nend"));
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        // Names are compared without regard to case, so "a" collides with "A". The message shows
        // the spelling of the newcomer.
        EXPECT_EQ(e.Message(), QStringLiteral("A component named a already exists"));
    }
    // The half-read component is gone; the first stays.
    EXPECT_EQ(again.ComponentCount(), 1);
}

// Follows a copy and paste: one box is written to a document, edited there, and read back under
// another parent with no owner.
TEST_F(FormTextLive, OneComponentIsReadBackWithoutOwner) {
    TBoxForm form(nullptr);
    ReadFormText(&form, Crlf(kBoxForm));
    TFormTextWriter writer;
    // The form is passed as the root, and the nested Box3 comes along as the only child.
    const TFormTextObject copied = writer.WriteComponent(form.FindComponent(QStringLiteral("Box1")), &form);
    EXPECT_EQ(copied.Children.size(), 1u);
    TBox target(nullptr);
    TFormTextObject pasted = copied;
    // Drops the event lines from the copy. OnClick names ButtonClick, which only TBoxForm
    // provides, and the component read below is a plain TBox.
    pasted.Properties.erase(
        std::remove_if(pasted.Properties.begin(), pasted.Properties.end(),
                       [](const TFormTextProperty& p) { return p.Name.startsWith(u"On"); }),
        pasted.Properties.end());
    TFormTextReader reader;
    // Without an owner the result belongs to the caller, hence the unique_ptr. It is declared
    // after target and so destroyed first, while its parent still exists.
    std::unique_ptr<TComponent> made(reader.ReadComponent(pasted, nullptr, &target));
    auto* box = ObjectAs<TBox>(made.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Owner(), nullptr);
    EXPECT_EQ(box->FParent, &target);
    EXPECT_EQ(box->FCaption, QStringLiteral("Inner"));
    // Its own child is owned by it; the reference to a box outside stays empty.
    EXPECT_EQ(box->FindComponent(QStringLiteral("Box3"))->Owner(), box);
    // Box2 is not part of the copied text. A reference that cannot be resolved stays null and
    // raises no error.
    EXPECT_EQ(box->FBuddy, nullptr);
}

} // namespace
