/*
 * Gives each field type its name, the class its values are stored and compared in, and whether a
 * dataset can hold it, and registers the header's enums and sets for reflection. One macro of
 * names serves both the name lookup and the reflection of TFieldType, so the two cannot drift
 * apart. The functions keep no changing state and may be called in any order.
 */
#include "platform/data/field_type.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

// Position is the ordinal, from ftUnknown at 0 to ftSingle at 51. A new type needs its name at the
// matching place, or the later ones are reported under wrong names.
#define KV_FIELD_TYPE_NAMES                                                                                  \
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",      \
        "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", \
        "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",  \
        "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob",           \
        "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd",         \
        "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      \
        "ftByte", "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",     \
        "ftSingle"

QString FieldTypeName(TFieldType type) {
    static const char* const names[] = {KV_FIELD_TYPE_NAMES};
    const auto i = static_cast<std::size_t>(type);
    // An ordinal past the table gets the name ftUnknown instead of reading beyond the array.
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QStringLiteral("ftUnknown");
}

TValueClass ValueClassOf(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte: return TValueClass::Integer;
    case ftLargeint:
    case ftLongWord: return TValueClass::LargeInt;
    case ftFloat:
    case ftCurrency:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle: return TValueClass::Float;
    // Of the decimal types only ftBCD is kept as a currency; ftCurrency and ftFMTBcd are doubles.
    case ftBCD: return TValueClass::Currency;
    case ftBoolean: return TValueClass::Boolean;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return TValueClass::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream: return TValueClass::Bytes;
    case ftVariant: return TValueClass::Variant;
    // Strings, memos and GUIDs end here, but so do types that IsSupportedFieldType refuses, so
    // Text does not prove that a dataset can hold the type.
    default: return TValueClass::Text;
    }
}

bool IsSupportedFieldType(TFieldType type) {
    switch (type) {
    case ftUnknown:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
    case ftOraInterval:
    case ftConnection:
    case ftParams:
    case ftTimeStampOffset:
    case ftObject: return false;
    // Ordinals beyond the last enumerator are refused too.
    default: return type <= ftSingle;
    }
}

KV_REFLECT_ENUM(TFieldType, KV_FIELD_TYPE_NAMES)
KV_REFLECT_ENUM(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields",
                "dsFilter", "dsNewValue", "dsOldValue", "dsCurValue", "dsBlockRead", "dsInternalCalc",
                "dsOpening")
KV_REFLECT_ENUM(TLocateOption, "loCaseInsensitive", "loPartialKey")
KV_REFLECT_SET(TLocateOptions)
KV_REFLECT_ENUM(TFilterOption, "foCaseInsensitive", "foNoPartialCompare")
KV_REFLECT_SET(TFilterOptions)

} // namespace kv
