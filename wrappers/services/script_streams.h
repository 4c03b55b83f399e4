#pragma once
// The scripts' file and memory streams: the platform's streams with their
// whole content as Base64 text (the platform's default form, CR LF after
// every 76 characters), whatever the position. Reading AsBase64 leaves a
// file stream at its end and a memory stream at its start.

#include "platform/rtl/streams.h"

namespace kv {

class TKVFileStream : public TFileStream {
    KV_OBJECT(TKVFileStream, TFileStream)
public:
    // AMode combines the fm* open and share constants; a file that cannot be
    // opened raises the platform's EFOpenError (EFCreateError with fmCreate).
    TKVFileStream(const QString& AFileName, std::uint16_t AMode) : TFileStream(AFileName, AMode) {}
    QString AsBase64();
};

class TKVMemoryStream : public TMemoryStream {
    KV_OBJECT(TKVMemoryStream, TMemoryStream)
public:
    TKVMemoryStream() = default;
    QString AsBase64();
};

} // namespace kv
