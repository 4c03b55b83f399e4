#pragma once
// IKvRemoteService: the SOAP interface of a project's remote script
// service (RPC style), and the routine that makes a client for it.

#include <QString>
#include <memory>

namespace kv {

class THTTPRIO;

inline constexpr char kRemoteServiceNamespace[] = "urn:ukvRmServiceIntf-IKvRemoteService";

class IKvRemoteService {
public:
    virtual ~IKvRemoteService() = default;
    virtual QString KvRemoteLogin(const QString& kvToken, const QString& kvCommand, const QString& kvData) = 0;
    virtual QString KvRemoteExec(const QString& kvToken, const QString& kvCommand, const QString& kvData) = 0;
    // Declared by the service; the client does not call it.
    virtual QString KvRemoteRegister(const QString& kvToken, const QString& kvCommand, const QString& kvData) = 0;
};

// Registers the interface with the invokable registry (once).
void RegisterRemoteServiceInterface();

// The interface at the address (or the default one on this machine, the
// service description's with UseWSDL). The client object is the one given,
// which stays the caller's, or a new one that lives as long as the
// interface; a new one may speak plain http to other machines only when
// the settings allow it.
std::shared_ptr<IKvRemoteService> GetRemoteServiceIntf(bool UseWSDL = false, const QString& Addr = QString(),
                                                       THTTPRIO* HTTPRIO = nullptr);

} // namespace kv
