#include "platform/net/json_peek.h"

#include <nlohmann/json.hpp>

namespace kv {

namespace {

using TJson = nlohmann::ordered_json;

bool Parse(const QByteArray& utf8, TJson& out) {
    out = TJson::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    return !out.is_discarded();
}

const TJson* Step(const TJson* node, const QString& path) {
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
            if (!ok || !node->is_array() || index < 0 || index >= static_cast<qsizetype>(node->size()))
                return nullptr;
            node = &(*node)[static_cast<size_t>(index)];
            i = close + 1;
            continue;
        }
        qsizetype end = i;
        while (end < path.size() && path.at(end) != QLatin1Char('.') && path.at(end) != QLatin1Char('['))
            ++end;
        const std::string name = path.mid(i, end - i).toStdString();
        if (!node->is_object()) return nullptr;
        const auto found = node->find(name);
        if (found == node->end()) return nullptr;
        node = &*found;
        i = end;
    }
    return node;
}

} // namespace

TJsonShape JsonShapeOf(const QByteArray& utf8) {
    TJson doc;
    if (!Parse(utf8, doc)) return TJsonShape::Invalid;
    if (doc.is_null()) return TJsonShape::Null;
    if (doc.is_object()) return TJsonShape::Object;
    if (!doc.is_array()) return TJsonShape::Scalar;
    if (doc.empty()) return TJsonShape::EmptyArray;
    for (const auto& item : doc)
        if (!item.is_object()) return TJsonShape::OtherArray;
    return TJsonShape::ArrayOfObjects;
}

TJsonLookup JsonTextAt(const QByteArray& utf8, const QString& path, QString& text, bool* isString) {
    TJson doc;
    if (!Parse(utf8, doc)) return TJsonLookup::NotJson;
    const TJson* node = Step(&doc, path);
    if (!node) return TJsonLookup::Missing;
    if (isString) *isString = node->is_string();
    text = node->is_string() ? QString::fromStdString(node->get<std::string>())
                             : QString::fromStdString(node->dump());
    return TJsonLookup::Found;
}

} // namespace kv
