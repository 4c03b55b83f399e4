/*
 * Picks the caller's invoker or a new one, then writes the target into it, so a caller's own
 * object is changed too.
 */
#include "environment/service_invoker.h"

#include "environment/web_service_settings.h"
#include "platform/net/soap_client.h"

namespace kv {

// Defined here because the header only forward-declares THTTPRIO, which unique_ptr needs complete
// to delete.
TServiceInvoker::TServiceInvoker() = default;
TServiceInvoker::TServiceInvoker(TServiceInvoker&&) noexcept = default;
TServiceInvoker::~TServiceInvoker() = default;

TServiceInvoker AimServiceInvoker(THTTPRIO* Given, bool UseWSDL, const QString& Address, const QString& Service,
                                  const QString& Port) {
    TServiceInvoker invoker;
    invoker.RIO = Given;
    if (!invoker.RIO) {
        invoker.Owned = std::make_unique<THTTPRIO>();
        invoker.Owned->AllowPlainHttp = WebServiceSettings().AllowPlainHttp;
        // Points at the heap object, so it stays valid when the invoker is moved.
        invoker.RIO = invoker.Owned.get();
    }
    if (UseWSDL) {
        invoker.RIO->WSDLLocation = Address;
        invoker.RIO->Service = Service;
        invoker.RIO->Port = Port;
    } else {
        invoker.RIO->URL = Address;
    }
    return invoker;
}

} // namespace kv
