#pragma once
// One element of an open array of constants: the argument form in which host
// code passes a list of values of mixed types.

#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kv {

enum TVarRecType : int {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17,
};

struct TVarRec {
    TVarRecType VType = vtInteger;
    std::int64_t VInt64 = 0;     // vtInteger, vtInt64, vtCurrency (scaled by 10000), vtBoolean, vtChar, vtWideChar
    double VExtended = 0;        // vtExtended
    QString VUnicodeString;      // vtUnicodeString, vtString, vtWideString
    QByteArray VAnsiString;      // vtAnsiString
    void* VPointer = nullptr;    // vtPointer, vtObject, vtClass, vtInterface, vtPChar, vtPWideChar
    Variant* VVariant = nullptr; // vtVariant: the caller's value (results may be written back)

    TVarRec() = default;
    TVarRec(int v) : VType(vtInteger), VInt64(v) {}
    TVarRec(std::int64_t v) : VType(vtInt64), VInt64(v) {}
    TVarRec(bool v) : VType(vtBoolean), VInt64(v) {}
    TVarRec(double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(const QString& v) : VType(vtUnicodeString), VUnicodeString(v) {}
    TVarRec(const char* v) : VType(vtUnicodeString), VUnicodeString(QString::fromUtf8(v)) {}
    TVarRec(const QByteArray& v) : VType(vtAnsiString), VAnsiString(v) {}
    TVarRec(TObject* v) : VType(vtObject), VPointer(v) {}
    TVarRec(Variant* v) : VType(vtVariant), VVariant(v) {}

    static TVarRec Char(char c) { TVarRec r; r.VType = vtChar; r.VInt64 = static_cast<unsigned char>(c); return r; }
    static TVarRec WideChar(char16_t c) { TVarRec r; r.VType = vtWideChar; r.VInt64 = c; return r; }
    static TVarRec Currency(std::int64_t scaled) { TVarRec r; r.VType = vtCurrency; r.VInt64 = scaled; return r; }
    static TVarRec OfType(TVarRecType type) { TVarRec r; r.VType = type; return r; }
};

} // namespace kv
