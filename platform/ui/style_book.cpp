/*
 * Keeps named looks per platform and named object builders, and hands them to controls by name.
 * Looks come in through SetStyleSet or a JSON file, and both ways end in OnChange. FindStyleLook
 * and FindObjectStyle go from a control to its form, then to that form's book and its entry,
 * giving null where a step finds nothing. Names of looks, sets and builders compare ignoring case.
 * The pointers returned lead into the book's own vectors, so they must not be kept across a change
 * of the book.
 */
#include "platform/ui/style_book.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

namespace kv {

namespace {

// "#AARRGGBB" or "#RRGGBB" (opaque); 0 for anything else.
TAlphaColor StyleBookColour(const QJsonValue& value) {
    QString text = value.toString();
    if (!text.startsWith(u'#')) return TAlphaColors::Null;
    text = text.mid(1);
    bool ok = false;
    const unsigned colour = text.toUInt(&ok, 16);
    // The digit count tells whether alpha was given: "#3366CC" becomes the opaque 0xFF3366CC,
    // "#803366CC" keeps its alpha of 0x80, and "#36C" is a valid number but is refused for having
    // three digits.
    if (!ok || (text.size() != 6 && text.size() != 8)) return TAlphaColors::Null;
    return AlphaColor(text.size() == 6 ? (0xFF000000u | colour) : colour);
}

// An unknown or missing name gives None, so a book with such an entry still loads.
TStyleGlyph StyleBookGlyph(const QString& name) {
    if (name.compare(u"save", Qt::CaseInsensitive) == 0) return TStyleGlyph::Save;
    if (name.compare(u"camera", Qt::CaseInsensitive) == 0) return TStyleGlyph::Camera;
    return TStyleGlyph::None;
}

} // namespace

const TStyleLook* TStyleSet::Find(const QString& name) const {
    // An empty name never matches, even if a look was stored without a name.
    if (name.isEmpty()) return nullptr;
    for (const TStyleLook& look : Looks)
        if (look.Name.compare(name, Qt::CaseInsensitive) == 0) return &look;
    return nullptr;
}

TStyleBook::TStyleBook(TComponent* AOwner) : TFmxObject(AOwner) {}

void TStyleBook::SetObjectStyle(const QString& name, TObjectStyle builder) {
    // A builder of the same name is replaced in place, so a name has at most one entry. OnChange
    // is not raised here, unlike for style sets.
    for (auto& [present, style] : FObjectStyles)
        if (present.compare(name, Qt::CaseInsensitive) == 0) {
            style = std::move(builder);
            return;
        }
    FObjectStyles.emplace_back(name, std::move(builder));
}

const TStyleBook::TObjectStyle* TStyleBook::ObjectStyle(const QString& name) const {
    for (const auto& [present, style] : FObjectStyles)
        if (present.compare(name, Qt::CaseInsensitive) == 0) return &style;
    return nullptr;
}

void TStyleBook::Changed() {
    OnChange(this);
}

void TStyleBook::SetStyleSet(const TStyleSet& set) {
    for (TStyleSet& present : FSets)
        if (present.Platform.compare(set.Platform, Qt::CaseInsensitive) == 0) {
            // The whole set is replaced, not merged: looks absent from the new set are gone, while
            // the sets of other platforms stay.
            present = set;
            Changed();
            return;
        }
    FSets.push_back(set);
    Changed();
}

const TStyleSet* TStyleBook::StyleSet(const QString& platform) const {
    for (const TStyleSet& set : FSets)
        if (set.Platform.compare(platform, Qt::CaseInsensitive) == 0) return &set;
    return nullptr;
}

const TStyleLook* TStyleBook::Look(const QString& name) const {
    // There is no fallback between platforms: a look present only in the "Android" set gives null
    // here.
    const TStyleSet* set = CurrentSet();
    return set ? set->Find(name) : nullptr;
}

void TStyleBook::SetFileName(const QString& value) {
    if (FFileName == value) return;
    FFileName = value;
    // During loading the name is only stored and no file is read. Clearing the name leaves the
    // present looks in place.
    if (!value.isEmpty() && !HasState(csLoading)) LoadFromFile(value);
}

void TStyleBook::LoadFromFile(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(FileName));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EReadError(QStringLiteral("Invalid style book \"%1\"").arg(FileName));
    // The sets are gathered aside and moved in at the end, after both checks that throw, so a
    // failed load leaves FSets as it was.
    std::vector<TStyleSet> sets;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        TStyleSet set;
        set.Platform = it.key();
        // A value that is not an array yields no entries, so its platform gets an empty set. Keys
        // missing from an entry give an empty name, zero colours and no glyph.
        for (const QJsonValue& entry : it.value().toArray()) {
            const QJsonObject o = entry.toObject();
            set.Looks.push_back({o.value(u"Name").toString(), StyleBookColour(o.value(u"Fill")),
                                 StyleBookColour(o.value(u"Stroke")), StyleBookColour(o.value(u"Text")),
                                 StyleBookGlyph(o.value(u"Glyph").toString())});
        }
        sets.push_back(std::move(set));
    }
    // Sets added earlier by SetStyleSet are dropped too; the object styles are not touched.
    FSets = std::move(sets);
    Changed();
}

const TStyleLook* FindStyleLook(const TControl& control, const QString& name) {
    if (name.isEmpty()) return nullptr;
    const TCommonCustomForm* form = control.Form();
    // ObjectAs gives null when the form's style is of another type, such as a TColorStyleSet, and
    // no look is found then.
    const auto* book = form ? ObjectAs<TStyleBook>(form->StyleBook()) : nullptr;
    return book ? book->Look(name) : nullptr;
}

const TStyleBook::TObjectStyle* FindObjectStyle(const TControl& control, const QString& name) {
    if (name.isEmpty()) return nullptr;
    const TCommonCustomForm* form = control.Form();
    const auto* book = form ? ObjectAs<TStyleBook>(form->StyleBook()) : nullptr;
    return book ? book->ObjectStyle(name) : nullptr;
}

void PaintStyleGlyph(QPainter* painter, TStyleGlyph glyph, const TRectF& rect, TAlphaColor colour) {
    if (!painter || glyph == TStyleGlyph::None) return;
    // The glyph fills a centred square of 60% of the shorter side: a 100 by 50 rect gives a side
    // of 30 and a pen of 30 / 12 = 2.5. Below a side of 18 the pen stays at 1.5 so that the lines
    // remain visible.
    const qreal side = std::min(rect.Width(), rect.Height()) * 0.6;
    if (side <= 0) return;
    const QPointF centre(rect.CenterPoint().X, rect.CenterPoint().Y);
    const QRectF box(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(ToQColor(colour), std::max<qreal>(1.5, side / 12));
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Every glyph other than Save reaches the camera branch, so a new enum value needs a branch of
    // its own.
    if (glyph == TStyleGlyph::Save) {
        // A disk: the body with a cut corner, its label and its shutter.
        QPainterPath body;
        body.moveTo(box.topLeft());
        body.lineTo(box.right() - side * 0.2, box.top());
        body.lineTo(box.right(), box.top() + side * 0.2);
        body.lineTo(box.bottomRight());
        body.lineTo(box.bottomLeft());
        body.closeSubpath();
        painter->drawPath(body);
        painter->drawRect(QRectF(box.left() + side * 0.2, box.top(), side * 0.5, side * 0.3));
        painter->drawRect(QRectF(box.left() + side * 0.15, box.top() + side * 0.55, side * 0.7, side * 0.45));
    } else {
        // A camera: the body, its viewfinder bump and the lens.
        const QRectF bodyRect(box.left(), box.top() + side * 0.25, side, side * 0.65);
        painter->drawRoundedRect(bodyRect, side * 0.1, side * 0.1);
        // The bump spans 0.1 to 0.25 of the side, ending exactly where the body's top edge begins.
        painter->drawRect(QRectF(box.left() + side * 0.3, box.top() + side * 0.1, side * 0.35, side * 0.15));
        painter->drawEllipse(QPointF(centre.x(), bodyRect.center().y()), side * 0.2, side * 0.2);
    }
    painter->restore();
}

KV_REFLECT(TStyleBook) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("FileName", &TStyleBook::FileName, &TStyleBook::SetFileName);
    c.Published("UseStyleManager", &TStyleBook::UseStyleManager, &TStyleBook::SetUseStyleManager)
        .Default(false);
    c.Method("LoadFromFile", &TStyleBook::LoadFromFile, {"FileName"});
}

} // namespace kv
