/*
 * Fills two style books from two colour palettes through one shared routine, so that the dark and
 * the light look cover the same style names and differ only in colour. The form makes and fills
 * both books in its constructor and starts with the dark one. Switching later only changes which
 * book the form uses; neither is filled again.
 */
#include "shell/forms/style_form.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/style_book.h"

namespace kv {

namespace {

// The colours are ARGB with the alpha in the top byte. AlternateRow is the one translucent entry:
// 0x18 is 24 of 255, about 9 percent white over the dark list, and 0x12 is 18 of 255, about 7
// percent black over the light one. The initialisers go by position, so a new field needs its
// value at the same place in both palettes.
struct TStyleFormPalette {
    std::uint32_t Background, Text, ButtonFill, ButtonStroke, ListFill, ToolGlyph, BarFill, BarLine, AlternateRow;
};

constexpr TStyleFormPalette kDarkPalette{0xFF1E1F22u, 0xFFE8E8E8u, 0xFF34363Bu, 0xFF4A4D55u,
                                         0xFF26282Cu, 0xFFFFFFFFu, 0xFF2B2D31u, 0xFF3C3F45u, 0x18FFFFFFu};
constexpr TStyleFormPalette kLightPalette{0xFFF4F5F7u, 0xFF1F2328u, 0xFFE4E6EAu, 0xFFB8BCC4u,
                                          0xFFFFFFFFu, 0xFF1F2328u, 0xFFE9EBEFu, 0xFFC9CDD4u, 0x12000000u};

// A null book is left alone.
void FillStyleBookFrom(TStyleBook* book, const TStyleFormPalette& palette) {
    if (!book) return;
    const auto c = [](std::uint32_t argb) { return AlphaColor(argb); };
    const TAlphaColor none = TAlphaColors::Null;
    // The button's entry shows the order of the colours: fill, stroke, text. The list styles carry
    // the alternate row's colour in the second place and the tool bar its line; none marks a
    // colour the style does not set.
    const std::vector<TStyleLook> looks = {
        {QStringLiteral("backgroundstyle"), c(palette.Background), none, none, TStyleGlyph::None},
        {QStringLiteral("text"), none, none, c(palette.Text), TStyleGlyph::None},
        {QStringLiteral("buttonstyle"), c(palette.ButtonFill), c(palette.ButtonStroke), c(palette.Text),
         TStyleGlyph::None},
        {QStringLiteral("listboxstyle"), c(palette.ListFill), c(palette.AlternateRow), none, TStyleGlyph::None},
        {QStringLiteral("toolbarstyle"), c(palette.BarFill), c(palette.BarLine), none, TStyleGlyph::None},
        {QStringLiteral("panelstyle"), c(palette.BarFill), none, none, TStyleGlyph::None},
        {QStringLiteral("transparentlistboxstyle"), none, c(palette.AlternateRow), none, TStyleGlyph::None},
        {QStringLiteral("actiontoolbutton"), none, none, c(palette.ToolGlyph), TStyleGlyph::Save},
        {QStringLiteral("cameratoolbutton"), none, none, c(palette.ToolGlyph), TStyleGlyph::Camera},
    };
    // The same looks serve every platform the book knows.
    for (const char* platform : {"Default", "Android", "iOS", "OSX"})
        book->SetStyleSet({QString::fromLatin1(platform), looks});
}

} // namespace

void FillDarkStyleBook(TStyleBook* book) {
    FillStyleBookFrom(book, kDarkPalette);
}

void FillLightStyleBook(TStyleBook* book) {
    FillStyleBookFrom(book, kLightPalette);
}

TkvStyleForm::TkvStyleForm(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetCaption(QStringLiteral("StyleForm"));
    SetClientWidth(350);
    DarkSB = new TStyleBook(this);
    DarkSB->SetName(QStringLiteral("DarkSB"));
    FillDarkStyleBook(DarkSB);
    LightSB = new TStyleBook(this);
    LightSB->SetName(QStringLiteral("LightSB"));
    FillLightStyleBook(LightSB);
    SetStyleBook(DarkSB);
    OnCreate = TNotifyEvent::Bind<&TkvStyleForm::FormCreate>(this);
}

void TkvStyleForm::kvSetStyle(TStyleBook* aStyleBook) {
    SetStyleBook(aStyleBook);
}

// The base form's creation steps come first, then the width. A form made without its creation
// handler keeps the client width of 350 from the constructor.
void TkvStyleForm::FormCreate(TObject* Sender) {
    TFrmKavrenaBasisForm::FormCreate(Sender);
    SetWidth(355);
}

KV_REFLECT(TkvStyleForm) {
    using F = TkvStyleForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("DarkSB", &F::DarkSB, mvPublished);
    c.Field("LightSB", &F::LightSB, mvPublished);
    c.Method("kvSetStyle", &F::kvSetStyle, {"aStyleBook"});
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
}

} // namespace kv
