/*
 * Fills the type records of enumerations and sets; each FType points into its own holder, so a
 * holder must stay in place, as the function-local statics of the macros do.
 */
#include "platform/rtl/reflection_builder.h"

namespace kv::detail {

TEnumTypeHolder::TEnumTypeHolder(const char* name, int size, std::initializer_list<const char*> names,
                                 int minValue) {
    FEnum.Name = QString::fromLatin1(name);
    for (const char* n : names) FEnum.ElementNames.push_back(QString::fromLatin1(n));
    FEnum.MinValue = minValue;
    FType.Kind = TTypeKind::tkEnumeration;
    FType.Name = FEnum.Name;
    FType.Size = size;
    // Sizes other than 1 and 2, such as 4, count as signed here, whereas sets of that size are
    // unsigned.
    FType.OrdType = size == 1 ? TOrdType::otUByte : size == 2 ? TOrdType::otUWord : TOrdType::otSLong;
    FType.EnumType = &FEnum;
}

TSetTypeHolder::TSetTypeHolder(const char* name, int size, const TTypeInfo* elementType) {
    FSet.Name = QString::fromLatin1(name);
    FSet.ElementType = elementType ? elementType->EnumType : nullptr;
    FSet.Size = size;
    FType.Kind = TTypeKind::tkSet;
    FType.Name = FSet.Name;
    FType.Size = size;
    FType.OrdType = size == 1 ? TOrdType::otUByte : size == 2 ? TOrdType::otUWord : TOrdType::otULong;
    FType.SetType = &FSet;
}

} // namespace kv::detail
