#pragma once
// Small reads of JSON texts for the service clients: the shape of a reply
// and the text of one value by path. A stop-gap on nlohmann-json until the
// platform's JSON object model serves these callers.

#include <QByteArray>
#include <QString>

namespace kv {

enum class TJsonShape { Invalid, Null, Scalar, Object, EmptyArray, ArrayOfObjects, OtherArray };

TJsonShape JsonShapeOf(const QByteArray& utf8);

enum class TJsonLookup { Found, NotJson, Missing };

// The value at path ("User", "a.b", "a[0].b", "[0].Member_GUID") as text:
// a string without its quotes, a number as written, true/false, null as
// "null", an object or array as compact JSON.
// isString, when given, tells whether the value was a JSON string.
TJsonLookup JsonTextAt(const QByteArray& utf8, const QString& path, QString& text, bool* isString = nullptr);

} // namespace kv
