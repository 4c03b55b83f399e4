#pragma once
// Format: the platform's directive-driven text formatting.
//
// A directive is "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision are digits or "*" (taken from the next integer
// argument), and type is one of d u x (integers), e f g n m (floats and
// currency), p (pointers, open-array form only) and s (texts), in either
// letter case; "%%" is a
// percent sign. An argument of the wrong kind, a Boolean included, or an
// unknown type raises EConvertError "Format '%s' invalid or incompatible
// with argument"; a directive past the last argument raises EConvertError
// "No argument for format '%s'".

#include "platform/rtl/format_settings.h"
#include "platform/rtl/var_rec.h"
#include "platform/rtl/variant.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <vector>

namespace kv {

// Arguments as values: integer kinds format as 32-bit integers, kind 20 as
// 64-bit, kind 21 as unsigned 64-bit, single, double and date as floats,
// currency as currency, the three text kinds as texts. References are
// followed. Other kinds match no directive.
QString Format(const QString& format, const Variant* args, std::size_t count,
               const TFormatSettings& fs = FormatSettings());
QString Format(const QString& format, std::initializer_list<Variant> args,
               const TFormatSettings& fs = FormatSettings());
QString Format(const QString& format, const std::vector<Variant>& args,
               const TFormatSettings& fs = FormatSettings());
QString Format(const QString& format, const QList<Variant>& args, const TFormatSettings& fs = FormatSettings());

// Arguments as an open array of constants.
QString Format(const QString& format, const std::vector<TVarRec>& args,
               const TFormatSettings& fs = FormatSettings());

} // namespace kv
