#pragma once
// TIdHTTPRequest: the values of an HTTP request as the HTTP component pack
// keeps them (address, method, content and accepted types, character set,
// user agent, extra header lines, credentials). A plain data class: scripts
// fill it, copy it and read it back; nothing here sends it.

#include "platform/rtl/persistent.h"
#include "platform/rtl/string_list.h"

#include <memory>

namespace kv {

class TIdHTTPRequest : public TPersistent {
    KV_OBJECT(TIdHTTPRequest, TPersistent)
public:
    TIdHTTPRequest();
    ~TIdHTTPRequest() override;

    // "Name: value" lines sent beside the standard headers.
    TStrings* CustomHeaders() const { return FCustomHeaders.get(); }
    void SetCustomHeaders(TStrings* value) { FCustomHeaders->Assign(value); }
    void Assign(TPersistent* source) override;

    QString URL;
    QString Method = QStringLiteral("GET");
    QString ContentType;
    QString CharSet;
    QString Accept;
    QString UserAgent;
    QString Username;
    QString Password;

private:
    std::unique_ptr<TStringList> FCustomHeaders;
};

} // namespace kv
