/*
 * Copies the values of a request from one object to another and registers them by name for
 * reflection. The extra header lines live in a list the object creates at construction and owns,
 * so they are copied by content while the other values are plain members.
 */
#include "platform/net/id_http_request.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

TIdHTTPRequest::TIdHTTPRequest() : FCustomHeaders(std::make_unique<TStringList>()) {}

TIdHTTPRequest::~TIdHTTPRequest() = default;

void TIdHTTPRequest::Assign(TPersistent* source) {
    auto* other = ObjectAs<TIdHTTPRequest>(source);
    // Any other kind of source is left to the base class, before a field here has changed.
    if (!other) return TPersistent::Assign(source);
    URL = other->URL;
    Method = other->Method;
    ContentType = other->ContentType;
    CharSet = other->CharSet;
    Accept = other->Accept;
    UserAgent = other->UserAgent;
    Username = other->Username;
    Password = other->Password;
    // Copies the lines, not the pointer, so each object keeps its own list.
    FCustomHeaders->Assign(other->FCustomHeaders.get());
}

KV_REFLECT(TIdHTTPRequest) {
    using T = TIdHTTPRequest;
    c.VirtualConstructor("Create");
    c.Published("URL", &T::URL, &T::URL);
    c.Published("Method", &T::Method, &T::Method);
    c.Published("ContentType", &T::ContentType, &T::ContentType);
    c.Published("CharSet", &T::CharSet, &T::CharSet);
    c.Published("Accept", &T::Accept, &T::Accept);
    c.Published("UserAgent", &T::UserAgent, &T::UserAgent);
    c.Published("CustomHeaders", &T::CustomHeaders, &T::SetCustomHeaders);
    c.Published("Username", &T::Username, &T::Username);
    c.Published("Password", &T::Password, &T::Password);
}

} // namespace kv
