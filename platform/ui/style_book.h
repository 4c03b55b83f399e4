#pragma once
// TStyleBook: named looks that a form hands to its controls. A book holds
// one style set per platform ("Default", "Android", "iOS", "OSX"); this
// platform uses "Default". A look gives colours (0 leaves a part as the
// control would draw it without the book) and, for tool buttons, a glyph.
//
// Controls without a setting of their own ask their form's book: the form
// its background ("backgroundstyle"), text controls their text colour (the
// look of their StyleLookup, else "text"), buttons, list boxes, tool bars
// and panels the look of their StyleLookup, else "buttonstyle",
// "listboxstyle", "toolbarstyle" and "panelstyle". A look whose fill is 0
// paints no background (a transparent list box).
//
// A book may also hold object styles: a named builder that gives a styled
// control objects of its own (list box items of that StyleLookup get them
// as children, each named by its StyleName).
//
// A book can also be read from a file of our own, JSON:
//   {"Default": [{"Name": "text", "Text": "#FFFFFFFF"}, ...], "Android": [...]}

#include "platform/ui/alpha_color.h"
#include "platform/ui/fmx_object.h"

#include <functional>
#include <vector>

class QPainter;

namespace kv {

class TControl;
struct TRectF;

enum class TStyleGlyph : std::uint8_t { None, Save, Camera };

struct TStyleLook {
    QString Name;
    TAlphaColor Fill{0};
    TAlphaColor Stroke{0};
    TAlphaColor Text{0};
    TStyleGlyph Glyph = TStyleGlyph::None;
};

struct TStyleSet {
    QString Platform;
    std::vector<TStyleLook> Looks;
    // Names compare ignoring case, as style lookups do.
    const TStyleLook* Find(const QString& name) const;
};

class TStyleBook : public TFmxObject {
    KV_OBJECT(TStyleBook, TFmxObject)
public:
    explicit TStyleBook(TComponent* AOwner);

    static QString CurrentPlatform() { return QStringLiteral("Default"); }

    // Replaces the set of that platform.
    void SetStyleSet(const TStyleSet& set);
    const TStyleSet* StyleSet(const QString& platform) const;
    // The set this platform uses, or none.
    const TStyleSet* CurrentSet() const { return StyleSet(CurrentPlatform()); }
    const std::vector<TStyleSet>& StyleSets() const { return FSets; }
    const TStyleLook* Look(const QString& name) const;

    // Makes the objects of a style inside the styled control.
    using TObjectStyle = std::function<void(TControl* AStyled)>;
    void SetObjectStyle(const QString& name, TObjectStyle builder);
    // The builder of that name (ignoring case), or none.
    const TObjectStyle* ObjectStyle(const QString& name) const;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    bool UseStyleManager() const { return FUseStyleManager; }
    void SetUseStyleManager(bool value) { FUseStyleManager = value; }
    // EFOpenError when the file cannot be read, EReadError when it holds
    // no book; the book is unchanged then.
    void LoadFromFile(const QString& FileName);

    // After a change of the looks (forms showing the book repaint).
    TNotifyEvent OnChange;

private:
    void Changed();
    std::vector<TStyleSet> FSets;
    std::vector<std::pair<QString, TObjectStyle>> FObjectStyles;
    QString FFileName;
    bool FUseStyleManager = false;
};

// The look named name in the book of control's form, or none.
const TStyleLook* FindStyleLook(const TControl& control, const QString& name);
// The object style named name in the book of control's form, or none.
const TStyleBook::TObjectStyle* FindObjectStyle(const TControl& control, const QString& name);

// Paints a look's glyph into rect in colour.
void PaintStyleGlyph(QPainter* painter, TStyleGlyph glyph, const TRectF& rect, TAlphaColor colour);

} // namespace kv
