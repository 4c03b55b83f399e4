#pragma once
// The invoker a web service's getter hands its proxy: the caller's own, or
// one made here that follows the installation's plain-http setting; aimed
// at the service's address, or with a description (WSDL) at the service and
// port it names.

#include <QString>

#include <memory>

namespace kv {

class THTTPRIO;

struct TServiceInvoker {
    THTTPRIO* RIO = nullptr;
    std::unique_ptr<THTTPRIO> Owned; // set when the invoker was made here
    TServiceInvoker();
    TServiceInvoker(TServiceInvoker&&) noexcept;
    ~TServiceInvoker();
};

TServiceInvoker AimServiceInvoker(THTTPRIO* Given, bool UseWSDL, const QString& Address, const QString& Service,
                                  const QString& Port);

} // namespace kv
