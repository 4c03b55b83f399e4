/*
 * Makes a SOAP client for the remote service and puts it behind IKvRemoteService.
 * GetRemoteServiceIntf registers the interface, settles the address, gets a THTTPRIO from
 * AimServiceInvoker and wraps it in a proxy. The proxy's operations share one Call, which hands
 * the operation's name and the named arguments to Invoke.
 */
#include "environment/remote_service_intf.h"

#include "environment/service_invoker.h"
#include "platform/net/soap_client.h"

namespace kv {

namespace {

constexpr char kRemoteServiceIntfName[] = "IKvRemoteService";
constexpr char kRemoteServiceDefaultSoap[] = "http://localhost/KvService/kvRmSrvc.dll/soap/IKvRemoteService";
constexpr char kRemoteServiceDefaultWsdl[] = "http://localhost/KvService/kvRmSrvc.dll/wsdl/IKvRemoteService";

class TRemoteServiceProxy : public IKvRemoteService {
public:
    TRemoteServiceProxy(THTTPRIO* rio, std::unique_ptr<THTTPRIO> owned) : FRio(rio), FOwned(std::move(owned)) {}
    QString KvRemoteLogin(const QString& kvToken, const QString& kvCommand, const QString& kvData) override {
        return Call(QStringLiteral("KvRemoteLogin"), kvToken, kvCommand, kvData);
    }
    QString KvRemoteExec(const QString& kvToken, const QString& kvCommand, const QString& kvData) override {
        return Call(QStringLiteral("KvRemoteExec"), kvToken, kvCommand, kvData);
    }
    QString KvRemoteRegister(const QString& kvToken, const QString& kvCommand, const QString& kvData) override {
        return Call(QStringLiteral("KvRemoteRegister"), kvToken, kvCommand, kvData);
    }

private:
    // The argument names are the same for each operation, whatever they carry: a login passes the
    // login name as kvCommand and the master key as kvData.
    QString Call(const QString& op, const QString& kvToken, const QString& kvCommand, const QString& kvData) {
        return FRio->Invoke(QLatin1String(kRemoteServiceIntfName), op,
                            {{QStringLiteral("kvToken"), kvToken},
                             {QStringLiteral("kvCommand"), kvCommand},
                             {QStringLiteral("kvData"), kvData}});
    }

    // Calls use this pointer whoever owns the client. A client given by the caller must outlive
    // the proxy.
    THTTPRIO* FRio;
    // Keeps a newly made client alive for as long as the proxy.
    std::unique_ptr<THTTPRIO> FOwned;
};

} // namespace

void RegisterRemoteServiceInterface() {
    // The initialiser of a local static runs once, even with several threads calling. If it
    // throws, the next call tries again.
    static const bool registered = [] {
        TSoapInterfaceInfo info;
        info.Name = QLatin1String(kRemoteServiceIntfName);
        info.Namespace = QLatin1String(kRemoteServiceNamespace);
        // The placeholder is stored as it stands and is not filled in here.
        info.SoapAction = info.Namespace + QStringLiteral("#%operationName%");
        info.Style = TSoapStyle::RpcEncoded;
        // These names must match the ones the proxy passes to Call.
        for (const char* op : {"KvRemoteLogin", "KvRemoteExec", "KvRemoteRegister"})
            info.Operations.append({QLatin1String(op), QStringLiteral("return"), false});
        InvRegistry().RegisterInterface(info);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<IKvRemoteService> GetRemoteServiceIntf(bool UseWSDL, const QString& Addr, THTTPRIO* HTTPRIO) {
    // Registered first, so that the registry knows the interface before any call names it.
    RegisterRemoteServiceInterface();
    QString address = Addr;
    if (address.isEmpty())
        address = QLatin1String(UseWSDL ? kRemoteServiceDefaultWsdl : kRemoteServiceDefaultSoap);
    TServiceInvoker invoker = AimServiceInvoker(HTTPRIO, UseWSDL, address, QStringLiteral("IKvRemoteServiceservice"),
                                                QStringLiteral("IKvRemoteServicePort"));
    // Moving Owned does not move the client itself, so the raw pointer handed over beside it stays
    // valid.
    return std::make_shared<TRemoteServiceProxy>(invoker.RIO, std::move(invoker.Owned));
}

} // namespace kv
