#pragma once
// ProvekWebServiceSoap: the customer's integration web service, one
// operation in document style (DoOperation/Param, answered in the optional
// DoOperationResult). Its host and namespace are settings
// (web_service_settings.h); the service lives at
// "/ETrades/Provix/ProvixTR.asmx" on that host over https.

#include <QString>
#include <memory>

namespace kv {

class THTTPRIO;

class ProvekWebServiceSoap {
public:
    virtual ~ProvekWebServiceSoap() = default;
    virtual QString DoOperation(const QString& Param) = 0;
};

// Registers the interface with the namespace of the settings (again on
// each call, so a changed setting takes effect).
void RegisterProvekWebService();

// The default addresses on the host of the settings; empty without a host.
QString DefaultProvekServiceAddress(bool UseWSDL);

// The interface at the address (or the default one). The client object is
// the one given, which stays the caller's, or a new one that lives as long
// as the interface.
std::shared_ptr<ProvekWebServiceSoap> GetProvekWebServiceSoap(bool UseWSDL = false, const QString& Addr = QString(),
                                                              THTTPRIO* HTTPRIO = nullptr);

} // namespace kv
