/*
 * Gives scripts token signing and one container for the four cryptography objects. CompactToken
 * maps a number to the signing algorithm, the container creates its parts and frees them, and the
 * reflection blocks publish the names scripts call. A part assigned through a published property
 * replaces and frees the earlier one.
 */
#include "wrappers/services/crypto_objects.h"

namespace kv {

QString TKVJWT::CompactToken(const QString& ASecret, int AHashType) {
    TJWTAlgorithm algorithm;
    switch (AHashType) {
    case 256: algorithm = TJWTAlgorithm::HS256; break;
    // HS384 is chosen by 284; passing 384 falls through to the exception.
    case 284: algorithm = TJWTAlgorithm::HS384; break;
    case 512: algorithm = TJWTAlgorithm::HS512; break;
    default:
        throw Exception(
            QStringLiteral("Invalid hash type: %1. Valid types are 256, 284, 512.").arg(AHashType));
    }
    return QString::fromUtf8(Sign(algorithm, ASecret.toUtf8()));
}

TKVCrypto::TKVCrypto() : TComponent(nullptr) {
    // The parts are created without an owner, so no component tree frees them; the destructor
    // must.
    FAES = new TKVAES();
    FSHA3Hash = new TKVSHA3Hash();
    FSHA2Hash = new TKVSHA2Hash();
    FJWT = new TKVJWT();
}

TKVCrypto::~TKVCrypto() {
    // The references are read again here, so this frees whichever part is held now, be it the
    // first or one a script assigned.
    TObject::Free(FAES.Get());
    TObject::Free(FSHA3Hash.Get());
    TObject::Free(FSHA2Hash.Get());
    TObject::Free(FJWT.Get());
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKVAES) {
    c.Constructor<>("Create");
    c.Method("DecryptStr", &TKVAES::DecryptStr, {"AValue"});
}

KV_REFLECT(TKVSHA2Hash) {
    c.Constructor<>("Create");
}

KV_REFLECT(TKVSHA3Hash) {
    c.Constructor<>("Create");
}

KV_REFLECT(TKVJWT) {
    c.Constructor<>("Create");
    c.Method("SetClaim", &TKVJWT::SetClaim, {"AName", "AValue"});
    c.Method("CompactToken", &TKVJWT::CompactToken, {"ASecret", "AHashType"});
}

KV_REFLECT(TKVCrypto) {
    c.Constructor<>("Create");
    c.Published("AES", &TKVCrypto::AES, &TKVCrypto::SetAES);
    c.Published("SHA3Hash", &TKVCrypto::SHA3Hash, &TKVCrypto::SetSHA3Hash);
    c.Published("SHA2Hash", &TKVCrypto::SHA2Hash, &TKVCrypto::SetSHA2Hash);
    c.Published("JWT", &TKVCrypto::JWT, &TKVCrypto::SetJWT);
}

} // namespace kv
