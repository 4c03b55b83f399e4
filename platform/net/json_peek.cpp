/*
 * Classifies a JSON text by its outline, and fetches one value by a path of names and indexes. The
 * shape check feeds reader events to TShapeReader, which keeps just a depth and the verdict so
 * far. The path lookup parses a whole tree, lets Step walk it, and copies the value out as text
 * before the tree is released.
 */
#include "platform/net/json_peek.h"

#include "platform/rtl/json.h"
#include "platform/rtl/json_reader.h"

#include <memory>

namespace kv {

namespace {

// Follows the events of the top value and of the top array's elements.
class TShapeReader final : public TJSONEvents {
public:
    TJsonShape Shape = TJsonShape::Invalid;

    bool Null() override { return Scalar(TJsonShape::Null); }
    bool Bool(bool) override { return Scalar(TJsonShape::Scalar); }
    bool Number(const TJSONNumberToken&) override { return Scalar(TJsonShape::Scalar); }
    bool String(std::string_view) override { return Scalar(TJsonShape::Scalar); }
    bool Key(std::string_view) override { return true; }
    bool BeginObject() override {
        // For [{},1] the shape goes EmptyArray, ArrayOfObjects, OtherArray. An object changes only
        // EmptyArray, so a mixed array such as [1,{}] stays OtherArray.
        if (FDepth == 0)
            Shape = TJsonShape::Object;
        else if (InTopArray() && Shape == TJsonShape::EmptyArray)
            Shape = TJsonShape::ArrayOfObjects;
        // Raised after the tests above, so a container is judged at the depth of its parent.
        ++FDepth;
        return true;
    }
    bool BeginArray() override {
        if (FDepth == 0)
            Shape = TJsonShape::EmptyArray;
        else if (InTopArray())
            Shape = TJsonShape::OtherArray;
        ++FDepth;
        return true;
    }
    bool EndObject() override { return --FDepth, true; }
    bool EndArray() override { return --FDepth, true; }

private:
    bool InTopArray() const {
        // Depth 1 is also reached inside a top-level object, so the shape must confirm that the
        // top value is an array.
        return FDepth == 1 && (Shape == TJsonShape::EmptyArray || Shape == TJsonShape::ArrayOfObjects ||
                               Shape == TJsonShape::OtherArray);
    }
    bool Scalar(TJsonShape top) {
        if (FDepth == 0)
            Shape = top;
        else if (InTopArray())
            Shape = TJsonShape::OtherArray;
        return true;
    }

    int FDepth = 0;
};

// Each pass consumes one dot, one index or one name: "a[0].b" is name a, index 0, dot, name b. An
// empty path gives the root, and dots are merely skipped, so "a..b" reads like "a.b".
const TJSONValue* Step(const TJSONValue* node, const QString& path) {
    qsizetype i = 0;
    while (node && i < path.size()) {
        if (path.at(i) == QLatin1Char('.')) {
            ++i;
            continue;
        }
        if (path.at(i) == QLatin1Char('[')) {
            const qsizetype close = path.indexOf(QLatin1Char(']'), i);
            if (close < 0) return nullptr;
            bool ok = false;
            const qsizetype index = path.mid(i + 1, close - i - 1).toLongLong(&ok);
            const auto* array = node->Kind() == jkArray ? static_cast<const TJSONArray*>(node) : nullptr;
            // Refuses "[]" and "[x]", an index on something that is not an array, and one outside
            // 0 to Count - 1.
            if (!ok || !array || index < 0 || index >= array->Count()) return nullptr;
            node = array->Items(static_cast<int>(index));
            i = close + 1;
            continue;
        }
        // A name runs to the next dot or bracket, so a member whose own name contains either
        // cannot be reached by a path.
        qsizetype end = i;
        while (end < path.size() && path.at(end) != QLatin1Char('.') && path.at(end) != QLatin1Char('['))
            ++end;
        if (node->Kind() != jkObject) return nullptr;
        // The first member of the name, as every reader of the platform takes it.
        node = static_cast<const TJSONObject*>(node)->GetValue(path.mid(i, end - i));
        i = end;
    }
    return node;
}

} // namespace

TJsonShape JsonShapeOf(const QByteArray& utf8, QString* error) {
    TShapeReader reader;
    // A text that breaks off, such as {"a":, has already set the shape to Object, so the reader's
    // verdict is dropped on failure.
    if (!ReadJSONEvents(utf8.constData(), static_cast<std::size_t>(utf8.size()), reader, error))
        return TJsonShape::Invalid;
    return reader.Shape;
}

TJsonLookup JsonTextAt(const QByteArray& utf8, const QString& path, QString& text, bool* isString) {
    const std::unique_ptr<TJSONValue, TFreeJSON> doc(TJSONValue::ParseJSONValue(utf8));
    if (!doc) return TJsonLookup::NotJson;
    const TJSONValue* node = Step(doc.get(), path);
    if (!node) return TJsonLookup::Missing;
    // Written only when the value is found; on NotJson and Missing both text and isString keep
    // what the caller had in them.
    if (isString) *isString = node->Kind() == jkString;
    switch (node->Kind()) {
    case jkObject:
    case jkArray: text = node->ToString(); break;
    default: text = node->Value(); break;
    }
    return TJsonLookup::Found;
}

} // namespace kv
