/*
 * Sends a GET or a form POST through a fresh HTTP client and turns the outcome into one string.
 * Both requests run through Answer, which resets the stored status, makes the call and turns the
 * exceptions it catches into text. The status fields describe the latest request only, so read
 * them before sending another.
 */
#include "wrappers/ui/http_requests.h"

#include "environment/web_service_settings.h"
#include "platform/net/http_client.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"

#include <QUrl>

namespace kv {

// The status is stored before the check for 400, so a 404 reply leaves ResponseCode at 404
// although the returned text is an error.
template <class Call> QString TKvHttp::Answer(Call call) {
    FResponseCode = 0;
    FResponseText.clear();
    try {
        THTTPClient http;
        http.AllowPlainHttp = WebServiceSettings().AllowPlainHttp;
        const THTTPResponse reply = call(http);
        FResponseCode = reply.StatusCode;
        FResponseText = reply.StatusText;
        // A refused status raises, as the request component does.
        if (reply.StatusCode >= 400)
            throw Exception(QStringLiteral("HTTP/1.1 %1 %2").arg(reply.StatusCode).arg(reply.StatusText));
        return reply.ContentAsString();
    } catch (const Exception& e) {
        return QStringLiteral("Error: ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    }
}

QString TKvHttp::GetRequest(const QString& AURL) {
    return Answer([&](THTTPClient& http) { return http.Get(AURL); });
}

QString TKvHttp::PostRequest(const QString& AURL, TStrings* AParams) {
    QByteArray body;
    if (AParams)
        for (int i = 0; i < AParams->Count(); ++i) {
            const QString line = AParams->Strings(i);
            // Only the first '=' splits: "a=b=c" gives the name "a" and the value "b=c"; a line
            // without '=' is sent with an empty value.
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? line : line.left(eq);
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            if (!body.isEmpty()) body += '&';
            // Name and value are encoded apart, so a '&' or '=' inside them is not read as a
            // separator.
            body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
    return Answer([&](THTTPClient& http) {
        return http.Post(AURL, body, QByteArrayLiteral("application/x-www-form-urlencoded"));
    });
}

const std::vector<TClass>& HttpRequestClasses() {
    static const std::vector<TClass> classes = {TKvHttp::StaticClass()};
    return classes;
}

KV_REFLECT(TKvHttp) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("GetRequest", &TKvHttp::GetRequest, {"AURL"});
    c.Method("PostRequest", &TKvHttp::PostRequest, {"AURL", "AParams"});
    c.Property("ResponseCode", &TKvHttp::ResponseCode);
    c.Property("ResponseText", &TKvHttp::ResponseText);
    KV_REFLECT_WRAPPER_TAGS(TKvHttp);
}

} // namespace kv
