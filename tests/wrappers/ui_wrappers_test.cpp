// The scripts' control wrappers: captions that follow the text, tags,
// position helpers, the edit's field types, layouts that fit their
// children and flow layouts set by text, the plain wrappers, the named
// colours with the hexadecimal reader, and the canvas helper.

#include "environment/script_class_catalogue.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/reflection.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/canvas_helper.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/named_colors.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/ui_script_classes.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// These tests drive the control wrappers directly from C++: set a property, then read back what
// the control, its layout or its drawing made of it. The fixture gives each test a fresh form that
// owns what Make creates, so a test frees a control itself only when the freeing matters. Most
// cases run from small tables whose rows carry the input, the expected result and often a reason
// to print on failure. The class and colour tests need no form and go through class lookup and
// reflection instead. One test changes the shared format settings and has to put them back.
struct Wrappers : ::testing::Test {
    // The form has no owner, so this pointer is what ends its life, and it does so through
    // TObject::Free instead of a plain delete.
    std::unique_ptr<TForm, void (*)(TForm*)> Form{TCommonCustomForm::Create<TForm>(nullptr),
                                                  [](TForm* f) { TObject::Free(f); }};
    // The form is the owner even when another parent is given: a child made inside a layout is
    // parented to the layout but still owned by the form.
    template <class T> T* Make(TFmxObject* parent = nullptr) {
        auto* c = new T(Form.get());
        c->SetParent(parent ? parent : Form.get());
        return c;
    }
};

TEST_F(Wrappers, CaptionsFollowTheTextAndTagsAndPositionsAreTheirOwn) {
    auto* button = Make<TKvButton>();
    button->SetCaption(QStringLiteral("Save"));
    EXPECT_EQ(button->Text(), QStringLiteral("Save"));
    button->SetText(QStringLiteral("Saved")); // set another way
    // A caption that SetCaption merely stored would still read "Save" here.
    EXPECT_EQ(button->Caption(), QStringLiteral("Saved"));
    button->SetKvTag(QStringLiteral("k"));
    EXPECT_EQ(button->KvTag(), QStringLiteral("k"));
    // RzTag has to stay empty after KvTag was set, which shows that the two do not share storage;
    // KvTagInt and KvTagStr are checked the same way below.
    EXPECT_TRUE(button->RzTag().isEmpty());
    auto* label = Make<TKvLabel>();
    label->SetText(QStringLiteral("Name"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Name"));
    label->kvSetPosition(10, 20);
    EXPECT_EQ(label->Position()->X(), 10);
    EXPECT_EQ(label->Position()->Y(), 20);
    label->SetTop(35);
    EXPECT_EQ(label->GetTop(), 35);
    EXPECT_EQ(button->KvTagInt, 0);
    EXPECT_TRUE(button->KvTagStr.isEmpty());
}

TEST_F(Wrappers, AButtonFreedWhileOwnedIsOnlyDetached) {
    auto* owned = Make<TKvButton>();
    owned->SetName(QStringLiteral("BtnOk"));
    // The form still owns this button, so KvFree takes it off its parent, hides it and clears its
    // name but leaves the object alive. That is why the pointer may still be read in the checks
    // that follow.
    owned->KvFree();
    ASSERT_TRUE(IsLiveObject(owned));
    EXPECT_EQ(owned->Parent(), nullptr);
    EXPECT_FALSE(owned->Visible());
    EXPECT_TRUE(owned->Name().isEmpty()) << "the name is free again";
    Make<TKvButton>()->SetName(QStringLiteral("BtnOk"));

    // With no owner, KvFree really destroys the button, although it has a parent. After that the
    // pointer serves only for the liveness check.
    auto* loose = new TKvButton(nullptr);
    loose->SetParent(Form.get());
    loose->KvFree();
    EXPECT_FALSE(IsLiveObject(loose));
}

TEST_F(Wrappers, AnEditsFieldTypeChoosesItsFilterAndKeyboard) {
    // This is a reference to the shared settings, so the assignments below take effect outside
    // this test; the old separator is kept to be restored at the end.
    TFormatSettings& settings = FormatSettings();
    const QChar separator = settings.DecimalSeparator;
    settings.DecimalSeparator = u',';
    auto* edit = Make<TKvEdit>();
    struct TRow {
        TTypeOfField Type;
        const char* Filter;
        TVirtualKeyboardType Keyboard;
        const char* Why;
    } rows[] = {
        {taFloat, "0123456789,", TVirtualKeyboardType::DecimalNumberPad, ""},
        {taText, "0123456789,", TVirtualKeyboardType::Default, "other types keep the filter"},
        {taString, "", TVirtualKeyboardType::Default, "cleared"},
        {taInteger, "0123456789", TVirtualKeyboardType::NumberPad, ""},
        {taDate, "", TVirtualKeyboardType::Default, ""},
    };
    // One edit goes through the rows in order, and the order matters. The taText row expects
    // "0123456789," only because taFloat left it there, and the taString row then shows that
    // filter being cleared.
    for (const TRow& row : rows) {
        edit->SetKvTypeOfField(row.Type);
        EXPECT_EQ(edit->FilterChar(), QString::fromLatin1(row.Filter)) << int(row.Type) << row.Why;
        EXPECT_EQ(edit->KeyboardType(), row.Keyboard) << int(row.Type);
    }
    // The same type again changes nothing, not even a keyboard set since.
    edit->SetKeyboardType(TVirtualKeyboardType::EmailAddress);
    edit->SetKvTypeOfField(taDate);
    EXPECT_EQ(edit->KeyboardType(), TVirtualKeyboardType::EmailAddress);
    // Both separators, so that neither is dropped from a typed number.
    settings.DecimalSeparator = u'.';
    // The edit holds taDate at this point, so this is a real change of type and the filter is
    // built anew from the current separator. With ',' it ended in a comma alone; with '.' it ends
    // in ".,".
    edit->SetKvTypeOfField(taFloat);
    EXPECT_EQ(edit->FilterChar(), QStringLiteral("0123456789.,"));
    // The checks above are EXPECTs, so a failed one still reaches this line. An ASSERT would
    // return early and leave the changed separator to later tests.
    settings.DecimalSeparator = separator;
}

TEST_F(Wrappers, AutoResizedLayoutsFitTheirChildrenUnlessTheirParentDictatesTheSide) {
    struct TRow {
        TAutoResizeDirection Direction;
        TAlignLayout Align;
        TAlignLayout ChildAlign;
        float Expected; // width (horizontal) or height (vertical)
        const char* Why;
    } rows[] = {
        {horizontal, TAlignLayout::None, TAlignLayout::None, 5 + 100 + 4 + 7,
         "the child, its margin and the paddings"},
        {horizontal, TAlignLayout::Top, TAlignLayout::None, 300, "the parent gives a top layout its width"},
        {vertical, TAlignLayout::None, TAlignLayout::None, 6 + 40 + 2 + 8,
         "the union, not the distance from the top"},
        {vertical, TAlignLayout::Left, TAlignLayout::None, 200, "and a left layout its height"},
        {horizontal, TAlignLayout::None, TAlignLayout::Client, 5 + 7, "a client child: the paddings alone"},
    };
    // These are the sizes that the aligned rows expect: a top layout takes the width of 300 and a
    // left layout the height of 200, whatever its child needs.
    Form->SetClientWidth(300);
    Form->SetClientHeight(200);
    for (const TRow& row : rows) {
        auto* layout = Make<TKvLayout>();
        // The starting side of 50 equals none of the expected sizes, so a layout that was never
        // resized fails its row.
        layout->SetBounds(0, 0, 50, 50);
        layout->Padding()->SetRect(TRectF(5, 6, 7, 8));
        auto* child = Make<TLayout>(layout);
        // The offsets 3 and 10 must not count. The horizontal fit is 5 + 100 + 4 + 7 = 116 and the
        // vertical one 6 + 40 + 2 + 8 = 56, with neither offset in the sum.
        child->SetBounds(3, 10, 100, 40);
        child->Margins()->SetRect(TRectF(0, 0, 4, 2));
        child->SetAlign(row.ChildAlign);
        layout->SetAlign(row.Align);
        // The direction is written last, when padding, child and alignment are in place, so the
        // size read next reflects the whole row.
        layout->SetAutoResize(row.Direction);
        const float size = row.Direction == horizontal ? layout->Width() : layout->Height();
        EXPECT_FLOAT_EQ(size, row.Expected) << row.Why;
        // Each row needs the form to itself: a top layout left behind could take part of the
        // height that the left row expects in full.
        TObject::Free(layout);
    }
    // A layout whose AutoResize was never written keeps its size.
    auto* plain = Make<TKvLayout>();
    plain->SetBounds(0, 0, 50, 50);
    Make<TLayout>(plain)->SetBounds(0, 0, 120, 10);
    // A layout pass is forced with a child of 120 in a width of 50, so a wrapper that fitted by
    // default would grow here.
    plain->Realign();
    EXPECT_EQ(plain->Width(), 50);
}

TEST_F(Wrappers, FlowLayoutsTakeTheirSettingsAsTextsAndKeepTheirHeightToTheirChildren) {
    auto* flow = Make<TKVFlowLayout>();
    // Surrounding blanks and letter case do not matter and the alias is accepted, while the getter
    // answers with the full name. The next text shows that blanks inside the words are ignored
    // too.
    flow->SetFlowDirectionText(QStringLiteral("  rtl "));
    EXPECT_EQ(flow->FlowDirection(), TFlowDirection::RightToLeft);
    EXPECT_EQ(flow->FlowDirectionText(), QStringLiteral("RightToLeft"));
    flow->SetFlowDirectionText(QStringLiteral("Left To Right"));
    EXPECT_EQ(flow->FlowDirectionText(), QStringLiteral("LeftToRight"));
    flow->SetJustifyText(QStringLiteral("justified"));
    EXPECT_EQ(flow->JustifyText(), QStringLiteral("Justify"));
    flow->SetJustifyLastLineText(QStringLiteral("c"));
    EXPECT_EQ(flow->JustifyLastLineText(), QStringLiteral("Center"));
    // Pointers to the setters let one loop put the same bad text through all three.
    struct TRow {
        void (TKVFlowLayout::*Set)(const QString&);
        const char* Message;
    } errors[] = {
        {&TKVFlowLayout::SetFlowDirectionText,
         "Invalid FlowDirection value \"up\". Use LeftToRight or RightToLeft (aliases: LTR/RTL)."},
        {&TKVFlowLayout::SetJustifyText, "Invalid Justify value \"up\". Use Left, Right, Center, or Justify "
                                         "(aliases: L/R/C, Full/Justified)."},
        {&TKVFlowLayout::SetJustifyLastLineText,
         "Invalid JustifyLastLine value \"up\". Use  Left, Right, Center, or Justify (aliases: L/R/C, "
         "Full/Justified)."},
    };
    for (const TRow& row : errors) {
        try {
            (flow->*row.Set)(QStringLiteral(" up "));
            // Reached only when the setter accepted the bad text without raising.
            ADD_FAILURE() << row.Message;
        } catch (const EArgumentException& e) {
            // The setter was given " up " but the message quotes "up", so the text is trimmed
            // before it is reported. The whole message is compared, spacing included.
            EXPECT_EQ(e.Message(), QString::fromUtf8(row.Message));
        }
    }

    // Heights: the lowest bottom plus the paddings, past half a unit.
    auto* fitted = Make<TKVFlowLayout>();
    auto* child = Make<TLayout>(fitted);
    // Without paddings the wanted height is the child's bottom, 99.7. It differs from 100 by 0.3,
    // less than half a unit, so the layout keeps its height; the later 60 is 40 away and is taken.
    child->SetBounds(0, 0, 50, 99.7f);
    fitted->SetBounds(0, 0, 200, 100);
    EXPECT_FLOAT_EQ(fitted->Height(), 100) << "0.3 off: kept";
    child->SetHeight(60);
    fitted->Realign();
    EXPECT_FLOAT_EQ(fitted->Height(), 60);
}

TEST(PlainWrappers, EachConstructsWithEmptyTagsAndIsKnownByName) {
    // The classes have to be registered before the lookups by name below can find them.
    AddWrapperControlClasses();
    const char* names[] = {"TKvOrButton",
                           "TKvOrLabel",
                           "TKvSyntaxMemo",
                           "TKvExpander",
                           "TKvRadioButton",
                           "TKvCheckBox",
                           "TKvRecTangle",
                           "TKvCircle",
                           "TKvImage",
                           "TKvTimer",
                           "TKvBitMapListAnimation",
                           "TKvOrPanel",
                           "TKvOrCheckBox",
                           "TKvOrImage",
                           "TKvVertScrollBox",
                           "TKvHorzScrollBox",
                           "TKVFramedScrollBox",
                           "TKvStringList",
                           "TKvButton",
                           "TKvEdit",
                           "TKvLabel",
                           "TKvPanel",
                           "TKvLayout",
                           "TKVFlowLayout",
                           "TKVScaledLayout",
                           "TKVGridLayout",
                           "TKVGridPanelLayout",
                           "TkvAlphaColor",
                           "TkvCanvas"};
    for (const char* name : names) {
        TClass cls = ScriptClassByName(QString::fromLatin1(name));
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->ClassName(), QString::fromLatin1(name));
        // Classes with a component constructor are created through it, without an owner; the
        // others through NewInstance. Either way the loop holds the object and must free it.
        TObject* object = cls->FCreateComponent ? cls->FCreateComponent(nullptr) : cls->NewInstance();
        ASSERT_TRUE(object) << name;
        const TClassReflection* reflection = GetReflection(cls);
        ASSERT_TRUE(reflection) << name << " describes its members";
        // The tag check applies only to classes that have KvTagInt. Such a class must have
        // KvTagStr as well, since the result of the second lookup is used without a test for null.
        if (const TFieldInfo* tag = reflection->Members().FindField(u"KvTagInt")) {
            EXPECT_EQ(tag->GetValue(object).AsInteger(), 0) << name;
            EXPECT_TRUE(reflection->Members().FindField(u"KvTagStr")->GetValue(object).AsString().isEmpty());
        }
        TObject::Free(object);
    }
    TKvOrLabel label(nullptr);
    TKvRecTangle target(nullptr);
    label.SetRzFocusControl(&target);
    EXPECT_FALSE(target.IsFocused()) << "stored only";
}

TEST(NamedColors, TheTableHoldsTheNamesInOrderWithTheirValues) {
    TkvAlphaColor colors;
    const std::vector<TFieldInfo>& fields = GetReflection(TkvAlphaColor::StaticClass())->Fields();
    // An ASSERT, because the reads at index 85 and at both ends rely on the list having this
    // length.
    ASSERT_EQ(fields.size(), 155u);
    EXPECT_EQ(fields.front().Name(), QStringLiteral("kvAlpha"));
    EXPECT_EQ(fields[85].Name(), QStringLiteral("kvDkGray"));
    EXPECT_EQ(fields.back().Name(), QStringLiteral("kvNull"));
    // Values are alpha, red, green, blue from the high byte down. Different names may share one
    // value, as kvGray, kvGrey and kvDkGray do, so a value does not lead back to a single name.
    struct TRow {
        std::uint32_t Value;
        std::uint32_t Expected;
        const char* Name;
    } rows[] = {
        {colors.kvAlpha, 0xFF000000, "kvAlpha"},
        {colors.kvAliceblue, 0xFFF0F8FF, "kvAliceblue"},
        {colors.kvGray, 0xFF808080, "kvGray"},
        {colors.kvGrey, 0xFF808080, "kvGrey"},
        {colors.kvDkGray, 0xFF808080, "kvDkGray"},
        {colors.kvSilver, 0xFFC0C0C0, "kvSilver"},
        {colors.kvLtGray, 0xFFC0C0C0, "kvLtGray"},
        {colors.kvMedGray, 0xFFA0A0A0, "kvMedGray"},
        {colors.kvMoneyGreen, 0xFFC0DCC0, "kvMoneyGreen"},
        {colors.kvLegacySkyBlue, 0xFFF0CAA6, "kvLegacySkyBlue"},
        {colors.kvCream, 0xFFF0FBFF, "kvCream"},
        {colors.kvLime, 0xFF00FF00, "kvLime"},
        {colors.kvGreen, 0xFF008000, "kvGreen"},
        {colors.kvYellowgreen, 0xFF9ACD32, "kvYellowgreen"},
        {colors.kvNull, 0x00000000, "kvNull"},
    };
    for (const TRow& row : rows) EXPECT_EQ(row.Value, row.Expected) << row.Name;
    // Every CSS name is set: only kvNull is zero.
    int zero = 0;
    // Each field is read from the live object through reflection, and a comparison that holds adds
    // one to the count.
    for (const TFieldInfo& f : fields) zero += f.GetValue(&colors).AsInt64() == 0;
    EXPECT_EQ(zero, 1);
}

TEST(NamedColors, HexTextsBecomeOpaqueColours) {
    TkvAlphaColor colors;
    // The rows fit a reader that drops one '#' wherever it stands and uses the first six digits:
    // "#80FF0000" gives 80FF00, not an alpha of 80, and "12#3456" gives 123456. A second '#', five
    // digits or a non-hexadecimal letter raises.
    struct TRow {
        const char* Text;
        std::uint32_t Expected; // 0: raises the conversion error
    } rows[] = {
        {"#3cb187", 0xFF3CB187},
        {"3CB187", 0xFF3CB187},
        {"#80FF0000", 0xFF80FF00},
        {"12#3456", 0xFF123456},
        {"##112233", 0},
        {"#12345", 0},
        {"#GG0000", 0},
        {"", 0},
    };
    for (const TRow& row : rows) {
        const QString text = QString::fromLatin1(row.Text);
        // Zero can stand for the error because every successful result is opaque, with FF in the
        // top byte.
        if (row.Expected) {
            EXPECT_EQ(colors.kvHexToColor(text), row.Expected) << row.Text;
            continue;
        }
        EXPECT_THROW(colors.kvHexToColor(text), EConvertError) << row.Text;
    }
}

TEST_F(Wrappers, TheCanvasHelperDrawsOnTheControlItIsBoundTo) {
    Form->SetClientWidth(100);
    Form->SetClientHeight(100);
    auto* box = Make<TPaintBox>();
    box->SetBounds(0, 0, 100, 100);
    TkvCanvas pen;
    pen.DrawLine({0, 0}, {10, 10}, 1); // unbound: nothing, no error
    auto paint = [&](TObject*, TCanvas* canvas, const TRectF&) {
        // The helper is bound during the paint event, when the control has a canvas to draw on.
        pen.AssignControl(box);
        EXPECT_EQ(pen.Canvas(), canvas) << "the canvas it paints on";
        canvas->Stroke()->SetKind(TBrushKind::Solid);
        canvas->Stroke()->SetColor(AlphaColor(0xFFFF0000));
        // A thickness of 4 around y = 50 covers about 48 to 52, so the pixel at (50, 50) lies well
        // inside the line. The rectangle's edges at 70 and 90 reach only to about 72 and 88, which
        // leaves (50, 80) untouched.
        canvas->Stroke()->SetThickness(4);
        pen.DrawLine({10, 50}, {90, 50}, 1);
        pen.DrawRect(TRectF(20, 70, 80, 90), 0, 0, kAllCorners, 1);
    };
    // The event is given the address of the local lambda, so the lambda has to outlive the
    // screenshot that calls it.
    box->OnPaint = TOnPaintEvent::Callable(&paint);
    std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
    const QImage image = shot->Image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 80), QColor(255, 0, 0)) << "the rectangle's left side";
    EXPECT_NE(image.pixelColor(50, 80), QColor(255, 0, 0)) << "an outline only";
}

} // namespace
