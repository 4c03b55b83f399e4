/*
 * Finds the ":name" placeholders of an SQL text and keeps a parameter collection in step with
 * them. ScanPlaceholders is the single scanner behind both ParamNamesOf and
 * WithPositionalPlaceholders, so the two agree on what a placeholder is. A list of distinct names,
 * such as ParamNamesOf returns, is what TParams::Rebuild needs to drop, add and reorder
 * parameters.
 */
#include "platform/data/params.h"

#include "platform/data/database_error.h"
#include "platform/rtl/names.h"

namespace kv {

namespace {

bool IsParamNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The position after a quoted part that starts at i with `close` as its end.
qsizetype SkipQuoted(const QString& sql, qsizetype i, QChar close) {
    // The first step passes the opening character. In 'it''s' the doubled quote is stepped over
    // and the result lies after the last one; an unclosed quote runs to the end of the text.
    for (++i; i < sql.size(); ++i)
        if (sql[i] == close) {
            // A doubled closing character stands for itself.
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
    return sql.size();
}

// Calls found(start, end, name) for each placeholder, in order.
template <class F> void ScanPlaceholders(const QString& sql, F found) {
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = SkipQuoted(sql, i, c);
        } else if (c == u'[') {
            i = SkipQuoted(sql, i, u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // Both colons are passed at once; otherwise the second one in "::int" would start a
            // placeholder named "int".
            i += 2;
        } else if (c == u':' && i + 1 < n && IsParamNameChar(sql[i + 1]) && !sql[i + 1].isDigit()) {
            // A name cannot start with a digit, so the ":30" of an unquoted 12:30 does not get
            // here.
            qsizetype end = i + 1;
            while (end < n && IsParamNameChar(sql[end])) ++end;
            found(i, end, sql.mid(i + 1, end - i - 1));
            i = end;
        } else {
            ++i;
        }
    }
}

} // namespace

QStringList ParamNamesOf(const QString& sql) {
    QStringList names;
    ScanPlaceholders(sql, [&names](qsizetype, qsizetype, const QString& name) {
        bool known = false;
        // The first spelling wins: ":Id" followed by ":ID" yields only "Id".
        for (const QString& have : names) known = known || SameName(have, name);
        if (!known) names.append(name);
    });
    return names;
}

QString WithPositionalPlaceholders(const QString& sql, QStringList& order) {
    order.clear();
    QString out;
    qsizetype copied = 0;
    ScanPlaceholders(sql, [&](qsizetype start, qsizetype end, const QString& name) {
        // Copies the text between the previous placeholder and this one. "a=:x AND b=:x" becomes
        // "a=? AND b=?" with x twice in order.
        out += QStringView(sql).mid(copied, start - copied);
        out += u'?';
        copied = end;
        order.append(name);
    });
    out += QStringView(sql).mid(copied);
    return out;
}

TParam* TParams::FindParam(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->Name(), name)) return Items(i);
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const {
    TParam* param = FindParam(name);
    if (!param) DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return param;
}

void TParams::Rebuild(const QStringList& names) {
    // Runs backwards because a deletion shifts the items after it.
    for (int i = Count() - 1; i >= 0; --i) {
        bool wanted = false;
        for (const QString& name : names) wanted = wanted || SameName(Items(i)->Name(), name);
        if (!wanted) Delete(i);
    }
    for (int position = 0; position < names.size(); ++position) {
        // Names must be distinct, or the second occurrence would move the same parameter again.
        // With a=1 and b=2, the names b, c delete a, keep b at 2 and add c as null.
        TParam* param = FindParam(names[position]);
        if (!param) {
            param = AddParameter();
            param->SetName(names[position]);
        }
        param->SetIndex(position);
    }
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TParam) {
    c.Published("Name", &TParam::Name, &TParam::SetName);
    c.Published("DataType", &TParam::DataType, &TParam::SetDataType);
    c.Property("Value", &TParam::Value, &TParam::SetValue);
    c.Property("IsNull", &TParam::IsNull);
    c.Method("Clear", &TParam::Clear);
    c.Property("AsString", &TParam::AsString, &TParam::SetAsString);
    // Shares its accessors with AsString, so both names read and write the same text.
    c.Property("AsWideString", &TParam::AsString, &TParam::SetAsString);
    c.Property("AsInteger", &TParam::AsInteger, &TParam::SetAsInteger);
    c.Property("AsLargeInt", &TParam::AsLargeInt, &TParam::SetAsLargeInt);
    c.Property("AsFloat", &TParam::AsFloat, &TParam::SetAsFloat);
    c.Property("AsBoolean", &TParam::AsBoolean, &TParam::SetAsBoolean);
    c.Property("AsDateTime", &TParam::AsDateTime, &TParam::SetAsDateTime);
}

KV_REFLECT(TParams) {
    c.Property("Count", &TParams::Count);
    c.IndexedProperty("Items", &TParams::Items, nullptr, {"Index"}, true);
    c.Method("FindParam", &TParams::FindParam, {"Value"});
    c.Method("ParamByName", &TParams::ParamByName, {"Value"});
    c.Method("Clear", &TParams::Clear);
}

} // namespace kv
