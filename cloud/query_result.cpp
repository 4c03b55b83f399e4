/*
 * Decides whether a reply reports failure, going from a plain text search to a full parse. A reply
 * that does not contain Result_ID anywhere is accepted unparsed, so it cannot raise here.
 * Otherwise the first record is located and ResultIdValue converts its id, raising when that is no
 * whole number.
 */
#include "cloud/query_result.h"

#include "cloud/cloud_errors.h"
#include "cloud/query_trace.h"
#include "platform/rtl/json.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

#include <memory>

namespace kv {

namespace {

// The value of the record's Result_ID member (any letter case), or nil.
const TJSONValue* ResultIdOf(const TJSONObject& record) {
    for (int i = 0; i < record.Count(); ++i)
        if (SameText(record.KeyAt(i), QStringLiteral("Result_ID"))) return record.ValueAt(i);
    return nullptr;
}

std::int64_t ResultIdValue(const TJSONValue& value) {
    switch (value.Kind()) {
    // A null id counts as 0 and so marks a failure, just as the string "0" does.
    case jkNull: return 0;
    case jkNumber: {
        std::int64_t id = 0;
        if (static_cast<const TJSONNumber&>(value).TryAsInt64(id)) return id;
        break;
    }
    case jkString: {
        std::int64_t id = 0;
        if (TryStrToInt64(value.Value(), id)) return id;
        break;
    }
    default: break;
    }
    throw ECloudReplyError(
        QStringLiteral("The reply's Result_ID '%1' is not a whole number").arg(value.Value()));
}

} // namespace

bool IsQueryResultOk(const QString& AReply) {
    if (!AReply.contains(QStringLiteral("Result_ID"), Qt::CaseInsensitive)) return true;
    // A list the transport handed over without its brackets reads as one.
    const QString text = Trim(AReply);
    std::unique_ptr<TJSONValue> reply(TJSONValue::ParseJSONValue(
        text.startsWith(QLatin1Char('[')) ? text : QLatin1Char('[') + text + QLatin1Char(']')));
    if (!reply) throw ECloudReplyError(QStringLiteral("The reply names Result_ID but is not JSON"));
    const TJSONValue* first = reply.get();
    // Follows first elements downwards: "[[{...}]]" takes two steps to its record. An empty list
    // ends the walk with nullptr, which counts as success below.
    while (first && first->Kind() == jkArray) {
        const auto& array = static_cast<const TJSONArray&>(*first);
        first = array.Count() > 0 ? array.Items(0) : nullptr;
    }
    if (!first || first->Kind() != jkObject) return true;
    const TJSONValue* id = ResultIdOf(static_cast<const TJSONObject&>(*first));
    // A record without the member is a success; with it, 1 passes while 0 and -1 are failures.
    if (!id || ResultIdValue(*id) > 0) return true;
    TraceQueryW(QStringLiteral("ERROR -> ") + AReply);
    return false;
}

} // namespace kv
