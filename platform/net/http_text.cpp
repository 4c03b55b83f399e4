/*
 * Fetches text over HTTP, reads single members out of a JSON text, and reshapes a volume search
 * reply into an array with a fixed set of fields. A search takes a copy of the base address,
 * fetches through HttpGetText, parses the reply into an owned tree and writes one object per
 * usable item. HttpGetText turns its failures into an empty string, so SearchBooks treats a failed
 * request like a reply that is too short. JsonValueOf instead throws on a text that is not an
 * object. The base address outlives the calls and is shared behind one mutex.
 */
#include "platform/net/http_text.h"

#include "platform/net/http_client.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_writer.h"

#include <QMutex>
#include <QUrl>
#include <memory>

namespace kv {

namespace {

// Time-outs and a size limit so that a script's call cannot hang or fill
// memory.
constexpr int kConnectTimeout = 15000;   // ms
constexpr int kTotalTimeout = 60000;     // ms
constexpr qint64 kMaxBody = 16LL << 20;  // bytes

QMutex& BookSettingsLock() {
    static QMutex lock;
    return lock;
}

QString& BookBase() {
    static QString base = QStringLiteral("https://www.googleapis.com");
    return base;
}

// Lets unique_ptr release a parsed tree through FreeUnheld, so the early returns and the throw
// below need no release of their own.
struct TFreeJSON {
    void operator()(TJSONValue* v) const { TJSONAncestor::FreeUnheld(v); }
};
using TOwnedJSON = std::unique_ptr<TJSONValue, TFreeJSON>;

// Strings and numbers give their Value, the other kinds their ToString text. A missing member
// gives a null QString, which callers see as empty.
QString MemberText(const TJSONObject& object, const QString& name) {
    const TJSONValue* v = object.GetValue(name);
    if (!v) return QString();
    if (v->Kind() == jkString || v->Kind() == jkNumber) return v->Value();
    return v->ToString();
}

// The fields of the book records, in the order the record template names them.
constexpr const char16_t* kBookFields[] = {u"id",       u"title",      u"authors", u"subtitle",
                                           u"pageCount", u"categories", u"language"};

} // namespace

QString HttpGetText(const QString& Url) {
    try {
        THTTPClient http;
        http.ConnectionTimeout = kConnectTimeout;
        http.TotalTimeout = kTotalTimeout;
        http.MaxResponseSize = kMaxBody;
        const THTTPResponse r = http.Get(Url);
        // A status below 400 is handed on with whatever body it brought.
        if (r.StatusCode >= 400) return QString();
        return r.ContentAsString();
    } catch (...) {
        return QString();
    }
}

QString JsonValueOf(const QString& JsonText, const QString& Name) {
    TOwnedJSON root(TJSONValue::ParseJSONValue(JsonText));
    const auto* object = root ? dynamic_cast<const TJSONObject*>(root.get()) : nullptr;
    if (!object) throw EJSONException(QStringLiteral("JSON object expected"));
    return MemberText(*object, Name);
}

QString BookSearchBaseUrl() {
    QMutexLocker lock(&BookSettingsLock());
    return BookBase();
}

void SetBookSearchBaseUrl(const QString& url) {
    QMutexLocker lock(&BookSettingsLock());
    BookBase() = url;
}

QString SearchBooks(const QString& Query) {
    // A local copy, so trimming leaves the shared setting alone. An address ending in "//" loses
    // both slashes, and the path added next begins with exactly one.
    QString base = BookSearchBaseUrl();
    while (base.endsWith(u'/')) base.chop(1);
    const QString reply = HttpGetText(base + QStringLiteral("/books/v1/volumes?q=") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(Query)));
    // A failed fetch arrives here as an empty string and leaves by the same return; 51 characters
    // is the shortest reply that gets parsed.
    if (reply.trimmed().size() <= 50) return QString();

    // The reply is read as JSON, whatever its layout (pretty or compact).
    TOwnedJSON root(TJSONValue::ParseJSONValue(reply));
    const auto* object = root ? dynamic_cast<const TJSONObject*>(root.get()) : nullptr;
    if (!object) return QString();
    // Compared as text, so the number 0 and the string "0" both end the search. A reply without
    // totalItems goes on.
    if (const TJSONValue* total = object->GetValue(QStringLiteral("totalItems"));
        total && total->Value().trimmed() == u"0")
        return QString();

    TJSONWriter w(jfText, 4);
    w.BeginArray();
    // When items is missing or not an array the result is still an array, just without elements,
    // not an empty string.
    if (const auto* items = dynamic_cast<const TJSONArray*>(object->GetValue(QStringLiteral("items")))) {
        for (int i = 0; i < items->Count(); ++i) {
            const auto* item = dynamic_cast<const TJSONObject*>(items->Items(i));
            if (!item) continue;
            // The id is read from the item itself, title and subtitle from volumeInfo. An item
            // without that object is kept, with both titles written as empty strings.
            const auto* info = dynamic_cast<const TJSONObject*>(item->GetValue(QStringLiteral("volumeInfo")));
            w.BeginObject();
            for (const char16_t* field : kBookFields) {
                const QString name = QString::fromUtf16(field);
                w.Key(name);
                if (name == u"id")
                    w.String(MemberText(*item, name));
                else if (name == u"title" || name == u"subtitle")
                    w.String(info ? MemberText(*info, name) : QString());
                else
                    w.Null();
            }
            w.EndObject();
        }
    }
    w.EndArray();
    return w.Take();
}

} // namespace kv
