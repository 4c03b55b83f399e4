#pragma once
// The two free slots every wrapper control has for scripts: KvTagInt and
// KvTagStr, empty at creation. A class puts KV_WRAPPER_TAGS after its own
// fields and KV_REFLECT_WRAPPER_TAGS(TClass) into its reflection block.

#include <QString>
#include <cstdint>

#define KV_WRAPPER_TAGS                                                                                      \
    std::int32_t KvTagInt = 0;                                                                               \
    QString KvTagStr;

#define KV_REFLECT_WRAPPER_TAGS(Class)                                                                       \
    c.Field("KvTagInt", &Class::KvTagInt);                                                                   \
    c.Field("KvTagStr", &Class::KvTagStr)
