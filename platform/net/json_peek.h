#pragma once
// Small reads of JSON texts for the service clients: the shape of a reply
// and the text of one value by path. Both read through the platform's one
// JSON reader (platform/rtl/json_reader.h), so its rules hold here too: a
// NUL anywhere refuses the text, nesting is bounded ("JSON nesting too
// deep"), and of two members with one name the first counts.

#include <QByteArray>
#include <QString>

namespace kv {

enum class TJsonShape { Invalid, Null, Scalar, Object, EmptyArray, ArrayOfObjects, OtherArray };

// The shape of the text, learnt while reading it (nothing is built).
// error, when given, receives the reader's reason for Invalid.
TJsonShape JsonShapeOf(const QByteArray& utf8, QString* error = nullptr);

enum class TJsonLookup { Found, NotJson, Missing };

// The value at path ("User", "a.b", "a[0].b", "[0].Member_GUID") as text:
// a string without its quotes, a number as written, true/false, null as
// "null", an object or array as compact JSON.
// isString, when given, tells whether the value was a JSON string.
TJsonLookup JsonTextAt(const QByteArray& utf8, const QString& path, QString& text, bool* isString = nullptr);

} // namespace kv
