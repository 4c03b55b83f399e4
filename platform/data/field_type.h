#pragma once
// The platform's field types, dataset states and locate and filter options,
// with the platform's ordinals (scripts see them as numbers).

#include "platform/rtl/reflection_types.h"

#include <QString>
#include <cstdint>

namespace kv {

struct TTypeInfo;

enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};
const TTypeInfo* KvTypeInfo(const TFieldType*);

// The type's name as the platform spells it ("ftString").
QString FieldTypeName(TFieldType type);

// How the dataset stores a value of the type.
enum class TValueClass : std::uint8_t {
    Text,
    Integer,
    LargeInt,
    Float,
    Currency,
    Boolean,
    DateTime,
    Bytes,
    Variant
};
TValueClass ValueClassOf(TFieldType type);
// Types a dataset can hold (structured and interface types cannot).
bool IsSupportedFieldType(TFieldType type);

enum TDataSetState : std::uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};
const TTypeInfo* KvTypeInfo(const TDataSetState*);

enum TLocateOption : std::uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, 1>;
const TTypeInfo* KvTypeInfo(const TLocateOption*);
const TTypeInfo* KvTypeInfo(const TLocateOptions*);

enum TFilterOption : std::uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption, 1>;
const TTypeInfo* KvTypeInfo(const TFilterOption*);
const TTypeInfo* KvTypeInfo(const TFilterOptions*);

} // namespace kv
