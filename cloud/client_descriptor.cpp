#include "cloud/client_descriptor.h"

#include "cloud/login_descriptor.h"

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// The size of the running program's file; 0 when it cannot be read.
qint64 ProgramFileSize() {
    std::error_code error;
    const auto size = std::filesystem::file_size("/proc/self/exe", error);
    return error ? 0 : static_cast<qint64>(size);
}

} // namespace

TPublicAddressLookup SetPublicAddressLookup(TPublicAddressLookup ALookup) {
    return CloudContext().Identity().SetLookup(std::move(ALookup));
}

QString ClientDescriptorText(const QString& AAddress, qint64 AProgramSize) {
    QString text = QStringLiteral("WNRE:[") + AAddress + QStringLiteral("] XX");
    if (AProgramSize > 0) text += QString::number(AProgramSize) + QStringLiteral(" SS");
    return text;
}

void BuildClientDescriptor() {
    SetLoginClientDescriptor(QString());
    TClientIdentity& identity = CloudContext().Identity();
    const TPublicAddressLookup lookup = identity.Lookup();
    QString address;
    if (lookup) {
        // A failing lookup leaves the address out; the login still goes.
        try {
            address = lookup();
        } catch (...) {
            address.clear();
        }
    }
    identity.SetPublicAddress(address);
    SetLoginClientDescriptor(ClientDescriptorText(address, ProgramFileSize()));
}

QString ClientPublicAddress() {
    return CloudContext().Identity().PublicAddress();
}

} // namespace kv
