// The object inspector's rows: what a published property shows and how a
// text the user typed goes back into it, by the property's type.

#include "platform/packs/ux_object_inspector.h"

#include "platform/rtl/float_format.h"
#include "platform/rtl/integer_consts.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/reflection_published.h"
#include "platform/rtl/variant.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/form.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// A nested object opens a few levels deep at most: enough for a font in
// the text settings, and an end to a chain of objects that lead back.
constexpr int kNestingDepth = 4;

// The null pointer only selects the overload. Colours are integers by kind, so the code tells them
// apart by comparing a property's type with this one.
const TTypeInfo* ColorType() { return KvTypeInfo(static_cast<const TAlphaColor*>(nullptr)); }

[[noreturn]] void InvalidPropertyValue() { throw EPropertyError(u"Invalid property value"_s); }

// True for a property whose class descends from TComponent. Such a property is shown by name and
// picked from a list, while other objects open into rows of their own.
bool IsComponentReference(const TPropertyInfo* prop) {
    const TTypeInfo* type = prop->PropertyType();
    return type && type->Kind == TTypeKind::tkClass && type->ClassType &&
           type->ClassType->InheritsFrom(TComponent::StaticClass());
}

TObject* ObjectValue(const TPropertyInfo* prop, TObject* instance) {
    try {
        return VariantToObject(prop->GetValue(instance));
    } catch (const Exception&) {
        // A getter that raises counts as no object, so one bad property does not stop the rows
        // from being built.
        return nullptr;
    }
}

// The range of an integer property's storage.
std::pair<std::int64_t, std::int64_t> OrdinalRange(TOrdType type) {
    switch (type) {
    case TOrdType::otSByte: return {-128, 127};
    case TOrdType::otUByte: return {0, 255};
    case TOrdType::otSWord: return {-32768, 32767};
    case TOrdType::otUWord: return {0, 65535};
    case TOrdType::otSLong: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case TOrdType::otULong: return {0, std::numeric_limits<std::uint32_t>::max()};
    }
    return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
}

// The form an object sits in (through its parents, else its owners), whose
// components a reference may name; without one the top of its owners.
TComponent* ReferenceRoot(TObject* object) {
    auto* component = ObjectAs<TComponent>(object);
    for (TComponent* c = component; c;) {
        if (c->Is<TCommonCustomForm>()) return c;
        auto* placed = ObjectAs<TFmxObject>(c);
        // The parent goes before the owner, so a control is traced through the place it sits in;
        // the owner serves components that have no parent.
        c = placed && placed->Parent() ? placed->Parent() : c->Owner();
    }
    while (component && component->Owner()) component = component->Owner();
    return component;
}

// The named components of the root that a reference of the class may take,
// sorted by name.
std::vector<TComponent*> ReferenceCandidates(TObject* inspected, TClass cls) {
    std::vector<TComponent*> found;
    if (TComponent* root = ReferenceRoot(inspected))
        VisitComponentTree(root, [&](TComponent* c) {
            // Unnamed components are left out because a reference is shown and typed by name. The
            // search keeps a component that the visit meets twice from being listed twice.
            if (!c->Name().isEmpty() && c->InheritsFrom(cls) && std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
        });
    std::sort(found.begin(), found.end(),
              [](TComponent* a, TComponent* b) { return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0; });
    return found;
}

QString BooleanText(bool value) { return value ? u"True"_s : u"False"_s; }

bool ReadBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0) return true;
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0) return false;
    InvalidPropertyValue();
}

QString IntegerText(const TTypeInfo* type, std::int64_t value) {
    if (type == ColorType()) return AlphaColorToIdent(AlphaColor(std::uint32_t(value)));
    QString ident;
    if (TIntToIdent toIdent = FindIntToIdent(type); toIdent && toIdent(value, ident)) return ident;
    return QString::number(value);
}

std::int64_t ReadInteger(const TTypeInfo* type, const QString& text) {
    const QString t = text.trimmed();
    std::int64_t value = 0;
    // A colour is tried as an identifier first, then as a number. The step through 32 unsigned
    // bits keeps it positive: an opaque black of 0xFF000000 becomes 4278190080, not a negative
    // value.
    if (type == ColorType()) {
        TAlphaColor color;
        if (IdentToAlphaColor(t, color)) return std::int64_t(std::uint32_t(color));
    } else if (TIdentToInt toInt = FindIdentToInt(type); toInt && toInt(t, value)) {
        return value;
    }
    value = StrToInt64(t);
    // StrToInt64 accepts more than a smaller property can store, so the storage range is checked
    // here: for an unsigned byte 255 passes and 256 raises. An Int64 property needs no narrower
    // check.
    if (type->Kind == TTypeKind::tkInteger) {
        const auto [low, high] = OrdinalRange(type->OrdType);
        if (value < low || value > high) throw EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
    }
    return value;
}

QString SetText(const TTypeInfo* type, std::uint32_t mask) {
    // Bit n of the mask stands for the element with ordinal n. For elements A, B and C from 0, a
    // mask of 5 has bits 0 and 2 set and gives [A,C]; an empty set gives [].
    const TEnumTypeInfo* elements = type->SetType ? type->SetType->ElementType : nullptr;
    QStringList names;
    if (elements)
        for (int ordinal = elements->MinValue; ordinal <= elements->MaxValue(); ++ordinal)
            if (ordinal >= 0 && ordinal < 32 && (mask >> ordinal) & 1u) names << elements->NameOf(ordinal);
    return u'[' + names.join(u',') + u']';
}

} // namespace

// A negative element makes the row stand for the whole property; otherwise it is the ordinal of
// one element of a set property. The instance is borrowed and may be freed while the row exists,
// hence the liveness tests in NestedObject and Text.
TUxInspectorNode::TUxInspectorNode(TUxInspectorNode* parent, TObject* instance, const TPropertyInfo* property,
                                   int element)
    : FParent(parent), FInstance(instance), FProperty(property), FElement(element) {}

QString TUxInspectorNode::Caption() const {
    if (FElement < 0) return FProperty->Name();
    const TSetTypeInfo* set = FProperty->PropertyType()->SetType;
    return set && set->ElementType ? set->ElementType->NameOf(FElement) : QString::number(FElement);
}

// Built from the top row down by recursion: a row Size under a row Font gives Font.Size.
QString TUxInspectorNode::Path() const { return FParent ? FParent->Path() + u'.' + Caption() : Caption(); }

TObject* TUxInspectorNode::NestedObject() const {
    // The cheap tests on the property come first, and the instance must be alive before its getter
    // is called. Set elements and component references do not open.
    if (FElement >= 0 || FProperty->Kind() != TTypeKind::tkClass || IsComponentReference(FProperty) ||
        !IsLiveObject(FInstance))
        return nullptr;
    return ObjectValue(FProperty, FInstance);
}

// Rebuilds the rows below this one, dropping the old ones with their whole subtrees, so pointers
// to them must not be kept across a call.
void TUxInspectorNode::AddItems(int depth) {
    FItems.clear();
    FNested = NestedObject();
    const auto add = [&](TObject* instance, const TPropertyInfo* prop, int element) {
        auto node = std::make_unique<TUxInspectorNode>(this, instance, prop, element);
        node->FIndex = int(FItems.size());
        FItems.push_back(std::move(node));
    };
    // Each element row keeps this row's instance and property and differs only by its ordinal.
    // Ordinals stop at 31 because the set is handled as a 32-bit mask. This comes before the depth
    // test, so a set at the deepest level still opens.
    if (FElement < 0 && FProperty->Kind() == TTypeKind::tkSet) {
        const TSetTypeInfo* set = FProperty->PropertyType()->SetType;
        if (set && set->ElementType)
            for (int ordinal = set->ElementType->MinValue; ordinal <= set->ElementType->MaxValue(); ++ordinal)
                if (ordinal >= 0 && ordinal < 32) add(FInstance, FProperty, ordinal);
        return;
    }
    // A row at depth 4 gets no property rows, so a start at depth 0 leaves at most four levels of
    // properties below it.
    if (!FNested || depth >= kNestingDepth) return;
    for (const TPropertyInfo* prop : GetPropList(FNested->ClassType()))
        if (!prop->IsEvent()) add(FNested, prop, -1);
    for (auto& item : FItems) item->AddItems(depth + 1);
}

TUxInspectorEditor TUxInspectorNode::Editor() const {
    if (!FProperty->IsWritable()) return TUxInspectorEditor::None;
    // An element is picked as True or False. The set's own row falls to the default below and has
    // no editor, since it is changed through its elements.
    if (FElement >= 0) return TUxInspectorEditor::List;
    const TTypeInfo* type = FProperty->PropertyType();
    switch (FProperty->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: return type == ColorType() ? TUxInspectorEditor::Color : TUxInspectorEditor::Text;
    case TTypeKind::tkEnumeration: return TUxInspectorEditor::List;
    case TTypeKind::tkClass: return IsComponentReference(FProperty) ? TUxInspectorEditor::List : TUxInspectorEditor::None;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkFloat:
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
    case TTypeKind::tkVariant: return TUxInspectorEditor::Text;
    default: return TUxInspectorEditor::None;
    }
}

QStringList TUxInspectorNode::Choices() const {
    if (FElement >= 0) return {BooleanText(false), BooleanText(true)};
    const TTypeInfo* type = FProperty->PropertyType();
    QStringList choices;
    if (type == ColorType()) {
        for (const auto& [name, color] : AlphaColorNames()) choices << u"cla"_s + name;
    } else if (type->Kind == TTypeKind::tkEnumeration && type->EnumType) {
        choices = type->EnumType->ElementNames;
    } else if (IsComponentReference(FProperty)) {
        // A nested object need not be a component and so may lead to no form; the search for
        // candidates therefore starts from the object of the topmost row.
        const TUxInspectorNode* top = this;
        while (top->FParent) top = top->FParent;
        // The empty choice comes first and clears the reference, as WriteText takes an empty text
        // for null.
        choices << QString();
        for (TComponent* c : ReferenceCandidates(top->FInstance, type->ClassType)) choices << c->Name();
    }
    return choices;
}

QString TUxInspectorNode::Text() const {
    // The object may have been freed since the rows were built; its row then shows nothing.
    if (!IsLiveObject(FInstance)) return {};
    try {
        const TTypeInfo* type = FProperty->PropertyType();
        if (FElement >= 0) return BooleanText((std::uint64_t(GetOrdProp(FInstance, FProperty)) >> FElement) & 1u);
        switch (FProperty->Kind()) {
        case TTypeKind::tkInteger: return IntegerText(type, GetOrdProp(FInstance, FProperty));
        case TTypeKind::tkInt64: return IntegerText(type, GetInt64Prop(FInstance, FProperty));
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar: return QString(QChar(char16_t(GetOrdProp(FInstance, FProperty))));
        case TTypeKind::tkEnumeration: return GetEnumName(type, int(GetOrdProp(FInstance, FProperty)));
        case TTypeKind::tkSet: return SetText(type, std::uint32_t(GetOrdProp(FInstance, FProperty)));
        case TTypeKind::tkFloat: {
            const double value = GetFloatProp(FInstance, FProperty);
            // A Single is formatted as one, because widened to a double a stored 0.1 would show
            // digits the user never typed.
            return type->FloatType == TFloatType::ftSingle ? SingleToStr(float(value)) : FloatToStr(value);
        }
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
        case TTypeKind::tkUString: return GetStrProp(FInstance, FProperty);
        case TTypeKind::tkVariant: return GetVariantProp(FInstance, FProperty).AsString();
        case TTypeKind::tkClass: {
            TObject* object = ObjectValue(FProperty, FInstance);
            if (!object) return {};
            if (IsComponentReference(FProperty)) return static_cast<TComponent*>(object)->Name();
            return u'(' + object->ClassName() + u')';
        }
        default: return {};
        }
    } catch (const Exception&) {
        // A value that cannot be read shows as nothing.
        return {};
    }
}

// Reads the text by the property's type and raises if it does not fit. Conversion comes before the
// setter, so a refused text leaves the property as it was. The instance must be alive, since this
// method does not test it.
void TUxInspectorNode::WriteText(const QString& text) const {
    const TTypeInfo* type = FProperty->PropertyType();
    if (FElement >= 0) {
        // The other elements keep their state because the current mask is read first: from 5, True
        // for ordinal 1 gives 7, and False for ordinal 0 gives 4.
        std::uint32_t mask = std::uint32_t(GetOrdProp(FInstance, FProperty));
        if (ReadBoolean(text))
            mask |= 1u << FElement;
        else
            mask &= ~(1u << FElement);
        SetOrdProp(FInstance, FProperty, mask);
        return;
    }
    switch (FProperty->Kind()) {
    case TTypeKind::tkInteger: SetOrdProp(FInstance, FProperty, ReadInteger(type, text)); return;
    case TTypeKind::tkInt64: SetInt64Prop(FInstance, FProperty, ReadInteger(type, text)); return;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        // The text is not trimmed here, so a single space is a valid character.
        if (text.size() != 1) InvalidPropertyValue();
        SetOrdProp(FInstance, FProperty, text.at(0).unicode());
        return;
    case TTypeKind::tkEnumeration: {
        // GetEnumValue gives a negative ordinal for a name it does not know.
        const int ordinal = GetEnumValue(type, text.trimmed());
        if (ordinal < 0) InvalidPropertyValue();
        SetOrdProp(FInstance, FProperty, ordinal);
        return;
    }
    case TTypeKind::tkFloat: {
        const double value = StrToFloat(text.trimmed());
        // A size or place of no number would leave the control nowhere.
        if (!std::isfinite(value)) throw EConvertError(u"'%1' is not a valid floating point value"_s.arg(text));
        SetFloatProp(FInstance, FProperty, value);
        return;
    }
    case TTypeKind::tkWString: SetWideStrProp(FInstance, FProperty, text); return;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkUString: SetStrProp(FInstance, FProperty, text); return;
    case TTypeKind::tkVariant: SetVariantProp(FInstance, FProperty, Variant(text)); return;
    case TTypeKind::tkClass: {
        // Only a truly empty text clears the reference. Blanks go on to the search, where they
        // match nothing because candidates have names, and so raise.
        if (text.isEmpty()) {
            FProperty->SetValue(FInstance, ObjectToVariant(nullptr));
            return;
        }
        const TUxInspectorNode* top = this;
        while (top->FParent) top = top->FParent;
        // This is the list that Choices offers, compared without regard to case. If two candidates
        // share a name, the first in the list is taken.
        for (TComponent* c : ReferenceCandidates(top->FInstance, type->ClassType))
            if (c->Name().compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
                FProperty->SetValue(FInstance, ObjectToVariant(c));
                return;
            }
        InvalidPropertyValue();
    }
    // A whole set ends here, as does any kind without an editor, so text typed for one raises.
    default: InvalidPropertyValue();
    }
}

} // namespace kv
