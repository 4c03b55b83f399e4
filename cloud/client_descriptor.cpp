#include "cloud/client_descriptor.h"

#include "cloud/login_descriptor.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace kv {

namespace {

std::mutex gLock;
TPublicAddressLookup gLookup;
QString gAddress;

// The size of the running program's file; 0 when it cannot be read.
qint64 ProgramFileSize() {
    std::error_code error;
    const auto size = std::filesystem::file_size("/proc/self/exe", error);
    return error ? 0 : static_cast<qint64>(size);
}

} // namespace

TPublicAddressLookup SetPublicAddressLookup(TPublicAddressLookup ALookup) {
    std::lock_guard<std::mutex> hold(gLock);
    std::swap(gLookup, ALookup);
    return ALookup;
}

QString ClientDescriptorText(const QString& AAddress, qint64 AProgramSize) {
    QString text = QStringLiteral("WNRE:[") + AAddress + QStringLiteral("] XX");
    if (AProgramSize > 0) text += QString::number(AProgramSize) + QStringLiteral(" SS");
    return text;
}

void BuildClientDescriptor() {
    SetLoginClientDescriptor(QString());
    TPublicAddressLookup lookup;
    {
        std::lock_guard<std::mutex> hold(gLock);
        lookup = gLookup;
    }
    QString address;
    if (lookup) {
        // A failing lookup leaves the address out; the login still goes.
        try {
            address = lookup();
        } catch (...) {
            address.clear();
        }
    }
    {
        std::lock_guard<std::mutex> hold(gLock);
        gAddress = address;
    }
    SetLoginClientDescriptor(ClientDescriptorText(address, ProgramFileSize()));
}

QString ClientPublicAddress() {
    std::lock_guard<std::mutex> hold(gLock);
    return gAddress;
}

} // namespace kv
