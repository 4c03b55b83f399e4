/*
 * Builds a client for the customer's SOAP service and passes script requests through its one
 * operation. GetProvekWebServiceSoap registers the interface, settles the address, has the invoker
 * aim an HTTP client at it and wraps that client in a proxy. The default host is read once, when
 * the proxy is made, while the proxy registers the interface again before each call and so picks
 * up the namespace then in the settings.
 */
#include "environment/customer_web_service.h"

#include "environment/service_invoker.h"
#include "environment/web_service_settings.h"
#include "platform/net/soap_client.h"
#include "platform/rtl/exceptions.h"

namespace kv {

namespace {

constexpr char kProvekIntfName[] = "ProvekWebServiceSoap";
constexpr char kProvekServicePath[] = "/ETrades/Provix/ProvixTR.asmx";

class TProvekServiceProxy : public ProvekWebServiceSoap {
public:
    TProvekServiceProxy(THTTPRIO* rio, std::unique_ptr<THTTPRIO> owned) : FRio(rio), FOwned(std::move(owned)) {}
    QString DoOperation(const QString& Param) override {
        RegisterProvekWebService();
        // An empty namespace would leave the SOAP action as the bare "DoOperation", so the call
        // stops here, before the client is invoked.
        if (WebServiceSettings().CustomerNamespace.isEmpty())
            throw Exception(QStringLiteral("The customer web service's namespace is not set"));
        return FRio->Invoke(QLatin1String(kProvekIntfName), QStringLiteral("DoOperation"),
                            {{QStringLiteral("Param"), Param}});
    }

private:
    // Used for each call, whoever owns it. When FOwned is empty the client is the caller's and has
    // to outlive this proxy.
    THTTPRIO* FRio;
    std::unique_ptr<THTTPRIO> FOwned;
};

} // namespace

void RegisterProvekWebService() {
    TSoapInterfaceInfo info;
    info.Name = QLatin1String(kProvekIntfName);
    info.Namespace = WebServiceSettings().CustomerNamespace;
    // Joined without a separator: only a namespace ending in "/" gives an action ending in
    // "/DoOperation".
    info.SoapAction = info.Namespace + QStringLiteral("DoOperation");
    info.Encoding = QStringLiteral("utf-8");
    info.Style = TSoapStyle::DocumentLiteral;
    info.Operations.append({QStringLiteral("DoOperation"), QStringLiteral("DoOperationResult"), true});
    InvRegistry().RegisterInterface(info);
}

QString DefaultProvekServiceAddress(bool UseWSDL) {
    const QString host = WebServiceSettings().CustomerHost.trimmed();
    if (host.isEmpty()) return QString();
    // A host that names its own scheme keeps it. Trailing slashes go because the service path
    // begins with one: "srv//" is cut to "srv" behind the scheme.
    QString origin = host.contains(QLatin1String("://")) ? host : QStringLiteral("https://") + host;
    while (origin.endsWith(u'/')) origin.chop(1);
    QString address = origin + QLatin1String(kProvekServicePath);
    if (UseWSDL) address += QStringLiteral("?WSDL");
    return address;
}

std::shared_ptr<ProvekWebServiceSoap> GetProvekWebServiceSoap(bool UseWSDL, const QString& Addr, THTTPRIO* HTTPRIO) {
    RegisterProvekWebService();
    // An address given by the caller is taken as it stands; UseWSDL adds its suffix to the default
    // one only.
    const QString address = Addr.isEmpty() ? DefaultProvekServiceAddress(UseWSDL) : Addr;
    TServiceInvoker invoker = AimServiceInvoker(HTTPRIO, UseWSDL, address, QStringLiteral("ProvekWebService"),
                                                QStringLiteral("ProvekWebServiceSoap"));
    return std::make_shared<TProvekServiceProxy>(invoker.RIO, std::move(invoker.Owned));
}

} // namespace kv
