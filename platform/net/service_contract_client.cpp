/*
 * Calls named operations of a service by posting a JSON object of text parameters and unwrapping
 * the reply. CallText, CallObject and CallStream share Call, which sends the request and turns a
 * status outside 200 to 299 into EServiceContractError. The first two then go through ValueOf,
 * which takes the member "value" out of the reply object; CallStream returns the body as it came.
 * A TContractObject keeps the JSON text of such a value and looks members up on demand.
 */
#include "platform/net/service_contract_client.h"

#include "platform/base/secret_masking.h"
#include "platform/net/json_peek.h"
#include "platform/rtl/json_reader.h"

#include <QUrl>

namespace kv {

namespace {

void AppendEscaped(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x20 && u <= 0x7E && u != u'"' && u != u'\\') {
            out += static_cast<char>(u);
        } else {
            out += "\\u";
            out += hex[(u >> 12) & 15];
            out += hex[(u >> 8) & 15];
            out += hex[(u >> 4) & 15];
            out += hex[u & 15];
        }
    }
    out += '"';
}

} // namespace

bool TContractObject::Has(const QString& member) const {
    QString ignored;
    // The text is parsed again on each call. A member holding null counts as present, and the name
    // is read as a path, so "a.b" looks inside a.
    return JsonTextAt(FJson, member, ignored) == TJsonLookup::Found;
}

QString TContractObject::Text(const QString& member) const {
    QString text;
    // The error carries a fixed 200, because it concerns the content of a reply and not its HTTP
    // status.
    if (JsonTextAt(FJson, member, text) != TJsonLookup::Found)
        throw EServiceContractError(200, QStringLiteral("BadReply"),
                                    QStringLiteral("The reply object has no member %1").arg(member));
    return text;
}

TServiceContractClient::TServiceContractClient(const QString& baseUrl, const QString& contract)
    : FBaseUrl(baseUrl), FContract(contract) {}

QString TServiceContractClient::OperationUrl(const QString& operation) const {
    QString base = FBaseUrl;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + FContract + QLatin1Char('/') + operation;
}

// Each value is written as a JSON string, numbers included; no parameters give "{}".
QByteArray TServiceContractClient::RequestBody(const TContractParams& params) {
    QByteArray body = "{";
    bool first = true;
    for (const auto& [name, value] : params) {
        if (!first) body += ',';
        first = false;
        AppendEscaped(body, name);
        body += ':';
        AppendEscaped(body, value);
    }
    body += '}';
    return body;
}

THTTPResponse TServiceContractClient::Call(const QString& operation, const TContractParams& params) {
    THTTPClient http;
    http.ConnectionTimeout = ConnectionTimeout;
    http.ResponseTimeout = ResponseTimeout;
    http.TotalTimeout = TotalTimeout;
    http.MaxResponseSize = MaxResponseSize;
    // A 3xx must come back as a reply for the branch below, so that the headers and parameters are
    // not sent on to the address it names.
    http.Redirects = TRedirectPolicy::None;
    THTTPHeaders headers{{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/json"}};
    // Runs after the default headers are in place and before the secrets are gathered, so headers
    // added by the hook are both sent and registered for masking.
    if (OnBeforeRequest) OnBeforeRequest(headers);
    // The token and the passwords this call carries, kept out of the error
    // texts made of the reply.
    TKnownSecrets secrets;
    for (const auto& [name, value] : headers) secrets.AddField(QString::fromLatin1(name), QString::fromUtf8(value));
    for (const auto& [name, value] : params) secrets.AddField(name, value);
    THTTPResponse response = http.Execute("POST", OperationUrl(operation), RequestBody(params), headers);
    // The target is shown without user info and query, parts that can carry credentials, and the
    // whole message is masked as well.
    if (response.StatusCode >= 300 && response.StatusCode < 400) {
        const QString target = response.HeaderValue("Location");
        throw EServiceContractError(
            response.StatusCode, QStringLiteral("Redirect"),
            secrets.Mask(QStringLiteral("%1.%2: the service redirected to %3; redirects are not followed")
                             .arg(FContract, operation,
                                  target.isEmpty() ? QStringLiteral("no address")
                                                   : QUrl(target)
                                                         .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                                         .toString())));
    }
    if (response.StatusCode >= 400 || response.StatusCode < 200) {
        QString code, message;
        // A body of the form {"error":{"code":"X","message":"Y"}} supplies both texts. Each has
        // its own fallback: a 503 with a plain body gives its status line as the message and
        // HTTP503 as the code.
        if (JsonTextAt(response.Content, QStringLiteral("error.message"), message) != TJsonLookup::Found)
            message = QStringLiteral("%1 %2").arg(response.StatusCode).arg(response.StatusText);
        if (JsonTextAt(response.Content, QStringLiteral("error.code"), code) != TJsonLookup::Found)
            code = QStringLiteral("HTTP%1").arg(response.StatusCode);
        throw EServiceContractError(response.StatusCode, secrets.Mask(code),
                                    secrets.Mask(QStringLiteral("%1.%2: %3").arg(FContract, operation, message)));
    }
    return response;
}

QByteArray TServiceContractClient::ValueOf(const QString& operation, const THTTPResponse& response,
                                           bool wantText) const {
    QString text, error;
    bool isString = false;
    const TJsonShape shape = JsonShapeOf(response.Content, &error);
    // Nesting beyond the reader's limit is reported with its own reason; other unreadable replies
    // get the general message below.
    if (shape == TJsonShape::Invalid && error == QLatin1String(kJSONNestingTooDeep))
        throw EServiceContractError(response.StatusCode, QStringLiteral("BadReply"),
                                    QStringLiteral("%1.%2: %3").arg(FContract, operation, error));
    // The order matters: isString is set only once the lookup has found the value. With wantText,
    // {"value":"5"} passes and {"value":5} does not. Without it, anything but a string passes, so
    // CallObject has to check further.
    if (shape != TJsonShape::Object ||
        JsonTextAt(response.Content, QStringLiteral("value"), text, &isString) != TJsonLookup::Found ||
        isString != wantText)
        throw EServiceContractError(
            response.StatusCode, QStringLiteral("BadReply"),
            QStringLiteral("%1.%2: the reply is not a %3 result")
                .arg(FContract, operation, wantText ? QStringLiteral("text") : QStringLiteral("object")));
    return text.toUtf8();
}

QString TServiceContractClient::CallText(const QString& operation, const TContractParams& params) {
    return QString::fromUtf8(ValueOf(operation, Call(operation, params), true));
}

TContractObject TServiceContractClient::CallObject(const QString& operation, const TContractParams& params) {
    // Kept in a variable because the error below needs its status.
    const THTTPResponse response = Call(operation, params);
    const QByteArray value = ValueOf(operation, response, false);
    // ValueOf has ruled out only strings; a number, null or an array as the value is refused here.
    if (JsonShapeOf(value) != TJsonShape::Object)
        throw EServiceContractError(
            response.StatusCode, QStringLiteral("BadReply"),
            QStringLiteral("%1.%2: expected an object result").arg(FContract, operation));
    return TContractObject(value);
}

QByteArray TServiceContractClient::CallStream(const QString& operation, const TContractParams& params) {
    // The body is not checked for any shape; only the status checks in Call apply.
    return Call(operation, params).Content;
}

} // namespace kv
