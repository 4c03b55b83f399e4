/*
 * Styles a control from a JSON object of named properties. SetupComponent finds the table entry
 * for the component's class, which gives a list of keys and a function collecting the parts those
 * keys write. It loads the JSON into a record and walks the key list, not the JSON, so the order
 * of application doesn't depend on how the script wrote it. ApplySetupKey then converts and writes
 * one value at a time. A key may be listed only for classes whose target holds the part it writes,
 * because several cases use that part without a null test.
 */
#include "wrappers/ui/component_setup.h"

#include "environment/app_shell_hooks.h"
#include "environment/application_object.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_list_view.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_color.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

#include <memory>

namespace kv {

namespace {

// Every key a class may read, named as scripts write them.
enum class TSetupKey : std::uint8_t {
    // The order must match the names array in SetupKeyName, which is indexed by the enum's value:
    // Caption is 0 and finds "caption", ImgUrl is 23 and finds "ImgUrl". A new key goes into both
    // at the same place, or the keys after it read the wrong members.
    Caption,
    Width,
    Height,
    PositionX,
    PositionY,
    Align,
    TextColor,
    BackgroundColor,
    TextSize,
    TextVerticalAlign,
    TextHorizontalAlign,
    TextBold,
    MarginTop,
    MarginBottom,
    MarginRight,
    MarginLeft,
    RoundHeight,
    RoundWidth,
    BorderColor,
    BorderWidth,
    AutoSize,
    ImgFit,
    ImgStretch,
    ImgUrl,
    PromptText,
    ItemSpace,
    ItemHeight,
    ItemWidth,
    ItemColumnCount,
    ListType,
};

// clang-format off
const char* SetupKeyName(TSetupKey key) {
    static const char* const names[] = {
        "caption",             "Width",               "Height",              "PositionX",           "PositionY",
        "Align",               "TextColor",           "BackgroundColor",     "TextSize",            "TextVerticalAlign",
        "TextHorizontalAlign", "TextBold",            "MarginTop",           "MarginBottom",        "MarginRight",
        "MarginLeft",          "RoundHeight",         "RoundWidth",          "BorderColor",         "BorderWidth",
        "AutoSize",            "ImgFit",              "ImgStretch",          "ImgUrl",              "PromptText",
        "ItemSpace",           "ItemHeight",          "ItemWidth",           "ItemColumnCount",     "ListType"};
    return names[int(key)];
}

using SK = TSetupKey;

// The keys each class reads, in the order they are applied. The geometry
// and box keys are shared; the label, button and edit read the text keys
// between them, the date edit after them.
constexpr TSetupKey kLabelKeys[] = {
    SK::Caption,             SK::Width,               SK::Height,              SK::PositionX,
    SK::PositionY,           SK::Align,               SK::TextColor,           SK::BackgroundColor,
    SK::TextSize,            SK::TextVerticalAlign,   SK::TextHorizontalAlign, SK::TextBold,
    SK::MarginTop,           SK::MarginBottom,        SK::MarginRight,         SK::MarginLeft,
    SK::RoundHeight,         SK::RoundWidth,          SK::BorderColor,         SK::BorderWidth,
    SK::AutoSize};
// ImgUrl stands last, after Caption, and loading a picture empties the button's text; with both
// members given, the button ends up with the picture and no caption.
constexpr TSetupKey kButtonKeys[] = {
    SK::Caption,             SK::Width,               SK::Height,              SK::PositionX,
    SK::PositionY,           SK::Align,               SK::TextColor,           SK::BackgroundColor,
    SK::TextSize,            SK::TextVerticalAlign,   SK::TextHorizontalAlign, SK::TextBold,
    SK::MarginTop,           SK::MarginBottom,        SK::MarginRight,         SK::MarginLeft,
    SK::RoundHeight,         SK::RoundWidth,          SK::BorderColor,         SK::BorderWidth,
    SK::ImgFit,              SK::ImgStretch,          SK::ImgUrl};
constexpr TSetupKey kImageKeys[] = {
    SK::Width,           SK::Height,          SK::PositionX,       SK::PositionY,
    SK::Align,           SK::BackgroundColor, SK::MarginTop,       SK::MarginBottom,
    SK::MarginRight,     SK::MarginLeft,      SK::RoundHeight,     SK::RoundWidth,
    SK::BorderColor,     SK::BorderWidth,     SK::ImgFit,          SK::ImgStretch,
    SK::ImgUrl};
constexpr TSetupKey kEditKeys[] = {
    SK::Caption,             SK::Width,               SK::Height,              SK::PositionX,
    SK::PositionY,           SK::Align,               SK::TextColor,           SK::BackgroundColor,
    SK::TextSize,            SK::TextVerticalAlign,   SK::TextHorizontalAlign, SK::TextBold,
    SK::MarginTop,           SK::MarginBottom,        SK::MarginRight,         SK::MarginLeft,
    SK::RoundHeight,         SK::RoundWidth,          SK::BorderColor,         SK::BorderWidth,
    SK::PromptText};
// The Item keys and ListType appear in this list alone, since they write to the List part, which
// is set for TKvProListView and null for the other classes.
constexpr TSetupKey kListViewKeys[] = {
    SK::Width,           SK::Height,          SK::PositionX,       SK::PositionY,
    SK::Align,           SK::BackgroundColor, SK::MarginTop,       SK::MarginBottom,
    SK::MarginRight,     SK::MarginLeft,      SK::RoundHeight,     SK::RoundWidth,
    SK::BorderColor,     SK::BorderWidth,     SK::ItemSpace,       SK::ItemHeight,
    SK::ItemWidth,       SK::ItemColumnCount, SK::ListType};
constexpr TSetupKey kDesignerPanelKeys[] = {
    SK::Width,           SK::Height,          SK::PositionX,       SK::PositionY,
    SK::Align,           SK::BackgroundColor, SK::MarginTop,       SK::MarginBottom,
    SK::MarginRight,     SK::MarginLeft,      SK::RoundHeight,     SK::RoundWidth,
    SK::BorderColor,     SK::BorderWidth};
// The panel and the date edit take the height before the width.
constexpr TSetupKey kPanelKeys[] = {
    SK::Height,          SK::Width,           SK::PositionX,       SK::PositionY,
    SK::Align,           SK::BackgroundColor, SK::MarginTop,       SK::MarginBottom,
    SK::MarginRight,     SK::MarginLeft,      SK::RoundHeight,     SK::RoundWidth,
    SK::BorderColor,     SK::BorderWidth};
// Caption and TextColor are absent, so those members are ignored for a date edit even when the
// JSON has them.
constexpr TSetupKey kDateEditKeys[] = {
    SK::Height,              SK::Width,               SK::PositionX,           SK::PositionY,
    SK::Align,               SK::BackgroundColor,     SK::MarginTop,           SK::MarginBottom,
    SK::MarginRight,         SK::MarginLeft,          SK::RoundHeight,         SK::RoundWidth,
    SK::BorderColor,         SK::BorderWidth,         SK::TextSize,            SK::TextVerticalAlign,
    SK::TextHorizontalAlign, SK::TextBold};

// clang-format on

// The parts of a control the keys write; what a class lacks stays nil.
struct TSetupTarget {
    // A null Control marks a failed match and stops SetupComponent. The pointers are borrowed from
    // the component, so a target must not outlive it.
    TControl* Control = nullptr;
    TSkinMaterial* Material = nullptr;
    TSkinFMXLabel* Label = nullptr;
    TSkinFMXButton* Button = nullptr;
    TSkinFMXEdit* Edit = nullptr;
    TSkinFMXDateEdit* DateEdit = nullptr;
    TSkinFMXListView* List = nullptr;
    TSkinPicture* Picture = nullptr;
};

// First and Last bound the key list as a half-open range. Target is a plain function pointer, so
// the lambdas in the table can't capture anything.
struct TSetupApplier {
    const char* ClassName;
    const TSetupKey* First;
    const TSetupKey* Last;
    TSetupTarget (*Target)(TComponent* component);
};

// The parts of a T (nothing when the component is none).
template <class T>
TSetupTarget SetupTargetOf(TComponent* component, void (*fill)(TSetupTarget&, T*) = nullptr) {
    // The table is matched by name, and this cast confirms the actual type; a mismatch yields an
    // empty target rather than a bad pointer.
    T* control = dynamic_cast<T*>(component);
    if (!control) return {};
    TSetupTarget t;
    t.Control = control;
    t.Material = control->SelfOwnMaterial();
    if (fill) fill(t, control);
    return t;
}

// Works on the arrays themselves, whose lengths differ; a pointer to a list would not compile
// here.
#define KV_SETUP_KEYS(keys) std::begin(keys), std::end(keys)

// By exact class name, the Pro classes in the order they are tested.
const TSetupApplier kSetupAppliers[] = {
    {"TKvProLabel", KV_SETUP_KEYS(kLabelKeys),
     [](TComponent* c) {
         return SetupTargetOf<TKvProLabel>(c, [](TSetupTarget& t, TKvProLabel* x) { t.Label = x; });
     }},
    {"TKvProButton", KV_SETUP_KEYS(kButtonKeys),
     [](TComponent* c) {
         // Both parts are needed for ImgUrl: Picture receives the image, and Button lets
         // LoadSetupPicture clear the caption.
         return SetupTargetOf<TKvProButton>(c, [](TSetupTarget& t, TKvProButton* x) {
             t.Button = x;
             t.Picture = x->NormalPicture();
         });
     }},
    {"TKvProImage", KV_SETUP_KEYS(kImageKeys),
     [](TComponent* c) {
         // Button stays null here, so loading a picture into an image skips the step that clears a
         // caption.
         return SetupTargetOf<TKvProImage>(c,
                                           [](TSetupTarget& t, TKvProImage* x) { t.Picture = x->Picture(); });
     }},
    {"TKvProEdit", KV_SETUP_KEYS(kEditKeys),
     [](TComponent* c) {
         return SetupTargetOf<TKvProEdit>(c, [](TSetupTarget& t, TKvProEdit* x) { t.Edit = x; });
     }},
    {"TKvProListView", KV_SETUP_KEYS(kListViewKeys),
     [](TComponent* c) {
         return SetupTargetOf<TKvProListView>(c, [](TSetupTarget& t, TKvProListView* x) { t.List = x; });
     }},
    {"TKvProListViewDesignerPanel", KV_SETUP_KEYS(kDesignerPanelKeys),
     [](TComponent* c) { return SetupTargetOf<TKvProListViewDesignerPanel>(c); }},
    {"TKvProPanel", KV_SETUP_KEYS(kPanelKeys), [](TComponent* c) { return SetupTargetOf<TKvProPanel>(c); }},
    {"TKvProDateEdit", KV_SETUP_KEYS(kDateEditKeys),
     [](TComponent* c) {
         // The date edit has its own part instead of Edit, which keeps it out of the edit's
         // caption, colour and prompt handling and gives TextSize a second font to set.
         return SetupTargetOf<TKvProDateEdit>(c, [](TSetupTarget& t, TKvProDateEdit* x) { t.DateEdit = x; });
     }},
};

#undef KV_SETUP_KEYS

// Only the exact class: a subclass of a Pro class is not styled.
const TSetupApplier* SetupApplierFor(TComponent* component) {
    if (!component) return nullptr;
    const QString name = component->ClassName();
    for (const TSetupApplier& applier : kSetupAppliers)
        if (name.compare(QLatin1String(applier.ClassName), Qt::CaseInsensitive) == 0) return &applier;
    return nullptr;
}

// ---- value readers

float WholeNumber(const TField& field) {
    // The value passes through an integer, so no fraction reaches a size, position or margin.
    return float(field.AsInteger());
}

// The word "null" in any case gives 0, a colour whose alpha is zero and which is therefore fully
// transparent; other text goes to the hex reader.
TAlphaColor ColourValue(const TField& field) {
    const QString text = field.AsString();
    if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return TAlphaColor(0);
    return TAlphaColor(HexTextToAlphaColor(text));
}

// One reader serves both axes, so "top" and "left" give the same result, and "Bottom" becomes
// Trailing. Unknown words mean centre, and as nothing is trimmed, " left" does too.
TTextAlign TextAlignValue(const TField& field) {
    const QString word = field.AsString().toLower();
    if (word == u"left" || word == u"top") return TTextAlign::Leading;
    if (word == u"right" || word == u"bottom") return TTextAlign::Trailing;
    return TTextAlign::Center;
}

TAlignLayout AlignValue(const TField& field) {
    // The framework's alignment codes 1..19; any other word is none (0).
    static const char* const words[] = {"Top",        "Left",       "Right",      "Bottom",     "MostTop",
                                        "MostBottom", "MostLeft",   "MostRight",  "Client",     "Contents",
                                        "Center",     "VertCenter", "HorzCenter", "Horizontal", "Vertical",
                                        "Scale",      "Fit",        "FitLeft",    "FitRight"};
    const QString word = field.AsString().trimmed();
    // The position in the array plus one is the enum's value: "client" matches words[8] and gives
    // code 9. Reordering the words would therefore change the alignments.
    for (int code = 1; code <= 19; ++code)
        if (word.compare(QLatin1String(words[code - 1]), Qt::CaseInsensitive) == 0) return TAlignLayout(code);
    return TAlignLayout::None;
}

// A word that isn't recognised, the empty one included, selects the plain list rather than keeping
// the type the control had.
TListViewType ListTypeValue(const TField& field) {
    const QString word = field.AsString();
    if (word.compare(QLatin1String("Cart"), Qt::CaseInsensitive) == 0) return TListViewType::lvtIcon;
    if (word.compare(QLatin1String("Fluid"), Qt::CaseInsensitive) == 0) return TListViewType::lvtWaterfall;
    return TListViewType::lvtList;
}

bool IsYesInAnyCase(const TField& field) {
    return field.AsString().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// ---- applying

void MakeOpaqueAndFilled(TSkinMaterial& material) {
    material.SetIsTransparent(false);
    material.BackColor()->IsFill = true;
}

void LoadSetupPicture(const TSetupTarget& t, const QString& url) {
    // Done before the hook is tested, so the caption is gone even when the download is unavailable
    // or fails.
    if (t.Button) t.Button->SetText(QString());
    // The loader is a hook and may be unset; that raises an exception, which ends SetupComponent
    // and skips the keys after ImgUrl.
    const auto& load = AppShellHooks().LoadImageFile;
    if (!load) throw Exception(QStringLiteral("Picture downloads are not available in this client"));
    // The bitmap is local, so Assign has to take over its content before this function returns.
    // Without an application object the loader gets an empty folder.
    TBitmap bitmap;
    load(AppObject() ? AppObject()->FAppFilesPath : QString(), url, &bitmap);
    t.Picture->Assign(&bitmap);
}

void ApplySetupKey(TSetupKey key, const TField& field, const TSetupTarget& t) {
    // These references are formed for every key, whatever it writes, so each class in the table
    // needs a material that has both parameter objects.
    TControl& control = *t.Control;
    TSkinMaterial& material = *t.Material;
    TSkinDrawTextParam& text = *material.DrawTextParam();
    TSkinBackColorParam& back = *material.BackColor();
    switch (key) {
    // At most one of the three parts is set for a class in the table, so the text lands once.
    case SK::Caption:
        if (t.Label) t.Label->SetText(field.AsString());
        if (t.Button) t.Button->SetText(field.AsString());
        if (t.Edit) t.Edit->SetText(field.AsString());
        break;
    case SK::Width: control.SetWidth(WholeNumber(field)); break;
    case SK::Height: control.SetHeight(WholeNumber(field)); break;
    case SK::PositionX: control.Position()->SetX(WholeNumber(field)); break;
    case SK::PositionY: control.Position()->SetY(WholeNumber(field)); break;
    case SK::Align: control.SetAlign(AlignValue(field)); break;
    case SK::TextColor: {
        const TAlphaColor colour = ColourValue(field);
        if (t.Edit) {
            // The framework's colour shows only once the style no longer decides it.
            t.Edit->SetStyledSettings(TStyledSettings{TStyledSetting::Family});
            t.Edit->TextSettings()->SetFontColor(colour);
        }
        // Set for the edit as well, so the material and the framework's own text settings hold the
        // same colour.
        text.FontColor = colour;
        break;
    }
    case SK::BackgroundColor:
        back.FillColor = ColourValue(field);
        MakeOpaqueAndFilled(material);
        break;
    case SK::TextSize: {
        const float size = WholeNumber(field);
        text.FontSize = size;
        // The date edit keeps a font in its text settings besides the material's, and both must
        // get the new size.
        if (t.DateEdit) t.DateEdit->TextSettings()->Font()->SetSize(size);
        break;
    }
    case SK::TextVerticalAlign: text.VertAlign = TextAlignValue(field); break;
    case SK::TextHorizontalAlign: text.HorzAlign = TextAlignValue(field); break;
    case SK::TextBold:
        // Only lower-case "yes" counts here, unlike for the picture keys. Other values leave the
        // style alone, so "no" doesn't remove bold, while "yes" replaces the whole set and drops a
        // style such as italic.
        if (field.AsString() == u"yes") text.FontStyle = TFontStyles{fsBold};
        break;
    case SK::MarginTop: control.Margins()->SetTop(WholeNumber(field)); break;
    case SK::MarginBottom: control.Margins()->SetBottom(WholeNumber(field)); break;
    case SK::MarginRight: control.Margins()->SetRight(WholeNumber(field)); break;
    case SK::MarginLeft: control.Margins()->SetLeft(WholeNumber(field)); break;
    // Either radius key turns rounding on by itself, even with the value 0; the other radius keeps
    // what the material had.
    case SK::RoundHeight:
        back.RoundHeight = WholeNumber(field);
        back.IsRound = true;
        break;
    case SK::RoundWidth:
        back.RoundWidth = WholeNumber(field);
        back.IsRound = true;
        break;
    case SK::BorderColor:
        back.BorderColor = ColourValue(field);
        MakeOpaqueAndFilled(material);
        break;
    case SK::BorderWidth: back.BorderWidth = WholeNumber(field); break;
    case SK::AutoSize: {
        const QString word = field.AsString();
        const bool vertical = word.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0;
        // Any word but the two directions leaves the label as it is, including an auto size set
        // earlier.
        if (!vertical && word.compare(QLatin1String("Horizontal"), Qt::CaseInsensitive) != 0) break;
        // Wrapping must be on before AdjustSize so that the label is fitted to wrapped text.
        // AutoSize is the label's last key, so caption, width and font are already in place by
        // then.
        if (vertical) text.IsWordWrap = true;
        // Label is used without a test because AutoSize is listed for the label class alone;
        // listing it for another class would dereference null.
        t.Label->SetAutoSize(true);
        t.Label->AdjustSize();
        break;
    }
    case SK::ImgFit:
        if (IsYesInAnyCase(field)) {
            material.DrawPictureParam()->IsAutoFit = true;
            material.DrawPictureParam()->IsStretch = false;
        }
        break;
    // ImgStretch follows ImgFit in the lists, so when both are "yes" it switches auto fit off
    // again and stretching wins. Another word leaves both flags untouched.
    case SK::ImgStretch:
        if (IsYesInAnyCase(field)) {
            material.DrawPictureParam()->IsAutoFit = false;
            material.DrawPictureParam()->IsStretch = true;
        }
        break;
    case SK::ImgUrl: LoadSetupPicture(t, field.AsString()); break;
    // Edit is non-null here because PromptText is listed for the edit class alone.
    case SK::PromptText: t.Edit->SetTextPrompt(field.AsString()); break;
    case SK::ItemSpace: t.List->SetItemSpace(WholeNumber(field)); break;
    case SK::ItemHeight: t.List->SetItemHeight(WholeNumber(field)); break;
    case SK::ItemWidth: t.List->SetItemWidth(WholeNumber(field)); break;
    case SK::ItemColumnCount: t.List->SetColCount(field.AsInteger()); break;
    case SK::ListType: t.List->SetViewType(ListTypeValue(field)); break;
    }
}

} // namespace

// A null component or a class without a table entry is left alone silently, before the JSON is
// even parsed.
void TkvComponentSetup::SetupComponent(TComponent* xComponent, const QString& strJsonProperties) {
    const TSetupApplier* applier = SetupApplierFor(xComponent);
    if (!applier) return;
    const TSetupTarget target = applier->Target(xComponent);
    if (!target.Control) return;
    // One record whose fields are the object's members, freed however
    // this ends.
    const auto properties = std::make_unique<TKvJSONQuery>(nullptr);
    // The brackets turn the single object into an array of one row: {"Width":120} is loaded as
    // [{"Width":120}]. Loading comes before the first change to the control, so an exception here
    // leaves it as it was.
    LoadDataSetFromJSONText(properties.get(), u'[' + strJsonProperties + u']');
    // Two columns is the starting value on each call, which ItemColumnCount then overrides. A
    // later call without that key puts a list view back to two, whatever an earlier one set.
    if (target.List) target.List->SetColCount(2);
    // Whatever a key raises, what was applied before it shows.
    struct TRepaintAfter {
        // The destructor runs on a normal return and during an exception alike. Repaint must not
        // raise, since an exception leaving a destructor ends the program.
        TControl* Control;
        ~TRepaintAfter() { Control->Repaint(); }
    } repaint{target.Control};
    // A member missing from the JSON finds no field, and the control keeps its present value. For
    // {"Width":120,"Height":40} a panel gets its height first and a label its width first, as
    // their lists say.
    for (const TSetupKey* key = applier->First; key != applier->Last; ++key)
        if (const TField* field = properties->FindField(QLatin1String(SetupKeyName(*key))))
            ApplySetupKey(*key, *field, target);
}

const std::vector<TClass>& ComponentSetupClasses() {
    static const std::vector<TClass> classes = {TkvComponentSetup::StaticClass()};
    return classes;
}

KV_REFLECT(TkvComponentSetup) {
    c.Constructor("Create");
    // SetupComponent uses no member of its own object, so a script can style many controls with
    // one instance.
    c.Method("SetupComponent", &TkvComponentSetup::SetupComponent, {"xComponent", "strJsonProperties"});
}

} // namespace kv
