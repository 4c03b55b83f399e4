#pragma once
// A SOAP 1.1 client on the HTTP client: a registry of invokable interfaces
// and THTTPRIO, the remote invocation object that calls their operations.
//
// An interface is registered once with its namespace, its SOAP action
// ("%operationName%" stands for the operation's name) and its style:
//
//   RPC/encoded       <ns:Op xmlns:ns="..."> with one xsd:string element per
//                     argument; the answer in <Op>Response/<return name>
//   document/literal  <Op xmlns="..."> with one element per argument; the
//                     answer in <Op>Response/<return name>
//
// A call is one blocking POST (text/xml; charset=utf-8, the quoted
// SOAPAction), with no event loop. The reply is read by local names, so any
// prefixes (or none) do. A Fault raises ESOAPFault with its faultstring; an
// error status without a Fault, a reply that is no envelope and a missing
// return element that is not optional raise ESOAPReplyError. Redirects
// follow the HTTP client's rule. https is verified; plain http goes only to
// this machine's loopback unless AllowPlainHttp is set, redirects included.

#include "platform/net/http_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kv {

// A SOAP Fault answered by the service.
class ESOAPFault : public Exception {
    KV_OBJECT(ESOAPFault, Exception)
public:
    ESOAPFault(const QString& faultCode, const QString& faultString)
        : Exception(faultString), FFaultCode(faultCode) {}
    const QString& FaultCode() const { return FFaultCode; }
    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new ESOAPFault(*this); }

private:
    QString FFaultCode;
};

// A reply that is no answer: an error status, no envelope, no return.
class ESOAPReplyError : public Exception {
    KV_OBJECT(ESOAPReplyError, Exception)
public:
    explicit ESOAPReplyError(const QString& message, int statusCode = 0)
        : Exception(message), FStatusCode(statusCode) {}
    int StatusCode() const { return FStatusCode; }
    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new ESOAPReplyError(*this); }

private:
    int FStatusCode = 0;
};

enum class TSoapStyle { RpcEncoded, DocumentLiteral };

struct TSoapOperationInfo {
    QString Name;
    // The element of the answer that holds the result.
    QString ReturnName = QStringLiteral("return");
    // A missing return element then answers the empty text.
    bool ReturnOptional = false;
};

struct TSoapInterfaceInfo {
    QString Name;
    QString Namespace;
    QString SoapAction; // "%operationName%" replaced per call
    QString Encoding = QStringLiteral("utf-8");
    TSoapStyle Style = TSoapStyle::RpcEncoded;
    QList<TSoapOperationInfo> Operations;

    // Nil when the interface has no such operation.
    const TSoapOperationInfo* Operation(const QString& name) const;
    QString ActionOf(const QString& operation) const;
};

// The registered interfaces, by name; safe on any thread.
class TInvokableRegistry {
public:
    // Registers the interface, replacing one of the same name.
    void RegisterInterface(const TSoapInterfaceInfo& info);
    std::optional<TSoapInterfaceInfo> Find(const QString& name) const;
};
TInvokableRegistry& InvRegistry();

using TSoapArguments = QList<QPair<QString, QString>>;

// The request envelope of one call (UTF-8). An argument holding a
// character that XML 1.0 cannot carry raises EArgumentException "The
// argument <name> of <operation> holds U+XXXX, which XML cannot carry".
QByteArray WriteSoapRequest(const TSoapInterfaceInfo& intf, const TSoapOperationInfo& op,
                            const TSoapArguments& args);
// The result text of a reply, or the error it raises.
QString ReadSoapReply(const TSoapOperationInfo& op, int statusCode, const QByteArray& body);

class THTTPRIO {
public:
    // The service's address; with a WSDL location instead, the service and
    // port name the endpoint the document describes.
    QString URL;
    QString WSDLLocation;
    QString Service;
    QString Port;

    int ConnectTimeout = 15000;  // ms
    int ResponseTimeout = 60000; // ms, idle
    int TotalTimeout = 120000;   // ms for the whole call
    qint64 MaxReplyBytes = 16LL * 1024 * 1024;
    bool AllowPlainHttp = false;

    // Calls the operation of the registered interface; raises what the
    // transport or the reply gives.
    QString Invoke(const QString& interfaceName, const QString& operation, const TSoapArguments& args);
};

} // namespace kv
