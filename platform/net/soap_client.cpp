/*
 * Turns a call on a registered interface into one SOAP POST, and its reply into one text or an
 * exception. THTTPRIO::Invoke finds the interface, refuses a missing or disallowed address, has
 * WriteSoapRequest build the envelope, sends it and passes status and body to ReadSoapReply. The
 * interface must be registered before the call. The registry is the one state shared between
 * threads, behind a mutex; the XML reader, XML writer and HTTP client are locals of each call.
 */
#include "platform/net/soap_client.h"

#include "platform/net/secure_address.h"

#include <QHash>
#include <QMutex>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kv {

namespace {

constexpr char kSoapEnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr char kSoapEncodingNs[] = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr char kXsdNs[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";

// Interfaces is touched only with Lock held. TInvokableRegistry has no data of its own, so every
// instance works on this one map.
struct TSoapRegistryState {
    QMutex Lock;
    QHash<QString, TSoapInterfaceInfo> Interfaces;
};

TSoapRegistryState& SoapRegistryState() {
    static TSoapRegistryState state;
    return state;
}

// Moves to the next start element inside the current element; false at
// its end (or the document's).
bool NextSoapChild(QXmlStreamReader& xml) {
    // Malformed XML also gives false, so a loop on this ends quietly there and only hasError tells
    // the difference. Each child must be read or skipped to its end before the next call, which
    // would otherwise descend into it.
    return xml.readNextStartElement();
}

// The text of the current element, child elements included as text.
QString SoapElementText(QXmlStreamReader& xml) {
    // Read before the text: readElementText moves the reader to the end tag, where the attributes
    // are gone.
    const bool nil = xml.attributes().value(QLatin1String(kXsiNs), QLatin1String("nil")) == QLatin1String("true");
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    return nil ? QString() : text;
}

// Element text that a reader gives back as it was written: a carriage
// return goes as a character reference, since parsers turn a CR LF (or a
// lone CR) in text into LF.
void WriteSoapText(QXmlStreamWriter& xml, const QString& text) {
    // Each gap between two parts stands for one CR: "a\r\nb" splits into "a" and "\nb", and the
    // reference goes between them.
    const QStringList parts = text.split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty()) xml.writeCharacters(parts[i]);
    }
}

// XML 1.0 carries no control character but tab, LF and CR, no lone
// surrogate, and neither U+FFFE nor U+FFFF: an argument holding one is
// refused, never sent as an ill-formed envelope or silently shortened.
void CheckXmlText(const QString& operation, const QString& name, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair such as D83D DE00 passes as a whole, and the extra step skips its low half.
        // A surrogate without its partner fails the ranges below and is refused.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        const QString code = QStringLiteral("%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper();
        throw EArgumentException(
            QStringLiteral("The argument %1 of %2 holds U+%3, which XML cannot carry").arg(name, operation, code));
    }
}

// Expects the reader on the Fault element. Children are matched by local name in any order, and
// others, such as detail, are skipped.
[[noreturn]] void RaiseFault(QXmlStreamReader& xml) {
    QString code, text;
    while (NextSoapChild(xml)) {
        const auto name = xml.name();
        if (name == QLatin1String("faultcode"))
            code = SoapElementText(xml).trimmed();
        else if (name == QLatin1String("faultstring"))
            text = SoapElementText(xml);
        else
            xml.skipCurrentElement();
    }
    throw ESOAPFault(code, text.isEmpty() ? QStringLiteral("SOAP Fault without a faultstring") : text);
}

} // namespace

// The pointer leads into Operations, so it holds only while this info lives unchanged; Invoke
// keeps its own copy for the whole call.
const TSoapOperationInfo* TSoapInterfaceInfo::Operation(const QString& name) const {
    for (const TSoapOperationInfo& op : Operations)
        if (op.Name == name) return &op;
    return nullptr;
}

QString TSoapInterfaceInfo::ActionOf(const QString& operation) const {
    // A copy, since replace works in place. "urn:Shop#%operationName%" with Ping gives
    // "urn:Shop#Ping"; an action without the mark stays as it is.
    QString action = SoapAction;
    return action.replace(QLatin1String("%operationName%"), operation);
}

void TInvokableRegistry::RegisterInterface(const TSoapInterfaceInfo& info) {
    TSoapRegistryState& s = SoapRegistryState();
    QMutexLocker lock(&s.Lock);
    s.Interfaces.insert(info.Name, info);
}

// Returns a copy taken under the lock, so the caller can go on using it while another thread
// replaces the entry.
std::optional<TSoapInterfaceInfo> TInvokableRegistry::Find(const QString& name) const {
    TSoapRegistryState& s = SoapRegistryState();
    QMutexLocker lock(&s.Lock);
    const auto it = s.Interfaces.constFind(name);
    if (it == s.Interfaces.constEnd()) return std::nullopt;
    return *it;
}

TInvokableRegistry& InvRegistry() {
    static TInvokableRegistry registry;
    return registry;
}

QByteArray WriteSoapRequest(const TSoapInterfaceInfo& intf, const TSoapOperationInfo& op,
                            const TSoapArguments& args) {
    // Every argument is checked before the first byte of the envelope is written.
    for (const auto& [name, value] : args) CheckXmlText(op.Name, name, value);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // No element is open yet, so the writer keeps these declarations for the next start tag, which
    // is Envelope.
    xml.writeNamespace(QLatin1String(kSoapEnvelopeNs), QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(QLatin1String(kXsdNs), QStringLiteral("xsd"));
    xml.writeNamespace(QLatin1String(kXsiNs), QStringLiteral("xsi"));
    const bool rpc = intf.Style == TSoapStyle::RpcEncoded;
    if (rpc) xml.writeNamespace(QLatin1String(kSoapEncodingNs), QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(QLatin1String(kSoapEnvelopeNs), QStringLiteral("Envelope"));
    xml.writeStartElement(QLatin1String(kSoapEnvelopeNs), QStringLiteral("Body"));
    if (rpc) {
        xml.writeAttribute(QLatin1String(kSoapEnvelopeNs), QStringLiteral("encodingStyle"),
                           QLatin1String(kSoapEncodingNs));
        // The call element is qualified, its arguments are not.
        xml.writeNamespace(intf.Namespace, QStringLiteral("NS1"));
        // NS1 was declared while the Body tag was still open, so the declaration stands on Body
        // and this element only takes the prefix. The arguments below are written without a
        // namespace and get none.
        xml.writeStartElement(intf.Namespace, op.Name);
        for (const auto& [name, value] : args) {
            xml.writeStartElement(name);
            xml.writeAttribute(QLatin1String(kXsiNs), QStringLiteral("type"), QStringLiteral("xsd:string"));
            WriteSoapText(xml, value);
            xml.writeEndElement();
        }
    } else {
        // Literal: the call and its arguments in the target namespace.
        xml.writeStartElement(op.Name);
        // Has to come right after the start element: its tag is still open and takes the xmlns,
        // which the arguments then inherit.
        xml.writeDefaultNamespace(intf.Namespace);
        for (const auto& [name, value] : args) {
            xml.writeStartElement(name);
            WriteSoapText(xml, value);
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString ReadSoapReply(const TSoapOperationInfo& op, int statusCode, const QByteArray& body) {
    const bool success = statusCode >= 200 && statusCode < 300;
    // With an error status the given reason is dropped and the status reported: an HTML page sent
    // with 502 reads as HTTP 502, not as "is not a SOAP envelope".
    auto notAnswer = [&](const QString& why) -> ESOAPReplyError {
        if (!success)
            return ESOAPReplyError(QStringLiteral("The SOAP call %1 failed: HTTP %2 %3")
                                       .arg(op.Name)
                                       .arg(statusCode)
                                       .arg(HTTPReasonPhrase(statusCode)),
                                   statusCode);
        return ESOAPReplyError(QStringLiteral("The reply to %1 %2").arg(op.Name, why), statusCode);
    };

    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Envelope"))
        throw notAnswer(QStringLiteral("is not a SOAP envelope"));
    bool inBody = false;
    while (NextSoapChild(xml)) {
        if (xml.name() == QLatin1String("Body")) {
            inBody = true;
            break;
        }
        xml.skipCurrentElement();
    }
    if (!inBody) throw notAnswer(QStringLiteral("has no SOAP body"));
    if (!NextSoapChild(xml)) throw notAnswer(QStringLiteral("has an empty SOAP body"));
    // The Fault is looked for before the status is judged: SOAP 1.1 sends faults with HTTP 500,
    // and the other order would lose the service's own message.
    if (xml.name() == QLatin1String("Fault")) RaiseFault(xml);
    if (!success) throw notAnswer(QString());

    // The answer element (its name is not checked: services differ in it).
    std::optional<QString> result;
    while (NextSoapChild(xml)) {
        // The first match wins; a repeated return element is skipped.
        if (!result && xml.name() == op.ReturnName)
            result = SoapElementText(xml);
        else
            xml.skipCurrentElement();
    }
    // The loop also ends on a parse error, so a reply cut off after its return element is refused
    // here although the text was already read.
    if (xml.hasError()) throw notAnswer(QStringLiteral("is not well-formed XML"));
    if (!result) {
        if (op.ReturnOptional) return QString();
        throw notAnswer(QStringLiteral("has no element %1").arg(op.ReturnName));
    }
    return *result;
}

QString THTTPRIO::Invoke(const QString& interfaceName, const QString& operation, const TSoapArguments& args) {
    const std::optional<TSoapInterfaceInfo> intf = InvRegistry().Find(interfaceName);
    if (!intf) throw Exception(QStringLiteral("The interface %1 is not registered").arg(interfaceName));
    const TSoapOperationInfo* op = intf->Operation(operation);
    if (!op) throw Exception(QStringLiteral("The interface %1 has no operation %2").arg(interfaceName, operation));
    if (URL.isEmpty()) {
        if (!WSDLLocation.isEmpty())
            throw ENetHTTPClientException(
                QStringLiteral("Service descriptions are not read; give the address of %1").arg(interfaceName));
        throw ENetHTTPClientException(QStringLiteral("No address for %1").arg(interfaceName));
    }
    // Decided before the envelope is built. The message drops query, user info and fragment, so a
    // password or token in the address does not end up in error texts.
    if (!IsAllowedTransport(URL, AllowPlainHttp))
        throw ENetHTTPClientException(
            QStringLiteral("%1 is not called over plain http outside this machine: %2")
                .arg(interfaceName,
                     QUrl(URL).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment)));

    THTTPClient http;
    http.ConnectionTimeout = ConnectTimeout;
    http.ResponseTimeout = ResponseTimeout;
    http.TotalTimeout = TotalTimeout;
    http.MaxResponseSize = MaxReplyBytes;
    http.AllowPlainHttp = AllowPlainHttp;
    const THTTPHeaders headers = {
        {"Content-Type", "text/xml; charset=" + intf->Encoding.toLatin1()},
        {"SOAPAction", '"' + intf->ActionOf(operation).toUtf8() + '"'},
    };
    // The envelope is an argument of Execute and so is complete first: a refused argument raises
    // with nothing sent.
    const THTTPResponse response = http.Execute("POST", URL, WriteSoapRequest(*intf, *op, args), headers);
    return ReadSoapReply(*op, response.StatusCode, response.Content);
}

} // namespace kv
