#pragma once
// The script-facing cryptography objects: thin subclasses of the pack's AES
// and hash components and of the token class, and TKVCrypto, a container
// that holds one of each so that a script gets all four from one object.
// Scripts use the components' own settings and operations through them.

#include "platform/crypto/aes_encryption.h"
#include "platform/crypto/hash_component.h"
#include "platform/crypto/json_web_token.h"
#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"

namespace kv {

class TKVAES : public TAESEncryption {
    KV_OBJECT(TKVAES, TAESEncryption)
public:
    TKVAES() : TAESEncryption(nullptr) {}
    // Decrypt under one name that is not overloaded.
    QString DecryptStr(const QString& AValue) { return Decrypt(AValue); }
};

class TKVSHA2Hash : public TSHA2Hash {
    KV_OBJECT(TKVSHA2Hash, TSHA2Hash)
public:
    TKVSHA2Hash() : TSHA2Hash(nullptr) {}
};

class TKVSHA3Hash : public TSHA3Hash {
    KV_OBJECT(TKVSHA3Hash, TSHA3Hash)
public:
    TKVSHA3Hash() : TSHA3Hash(nullptr) {}
};

class TKVJWT : public TJWT {
    KV_OBJECT(TKVJWT, TJWT)
public:
    TKVJWT() = default;
    // Sets the claim, whatever the value's type (as the claims hold it).
    void SetClaim(const QString& AName, const Variant& AValue) { SetClaimValue(AName, AValue); }
    // The token signed with HS256 (256), HS384 (284) or HS512 (512) under
    // the UTF-8 bytes of ASecret, in compact form. Any other type raises
    // "Invalid hash type: %d. Valid types are 256, 284, 512."; an empty
    // ASecret raises "The signing secret is empty".
    QString CompactToken(const QString& ASecret, int AHashType);
};

class TKVCrypto : public TComponent {
    KV_OBJECT(TKVCrypto, TComponent)
public:
    TKVCrypto();
    ~TKVCrypto() override;

    TKVAES* AES() const { return FAES; }
    void SetAES(TKVAES* value) { Replace(FAES, value); }
    TKVSHA3Hash* SHA3Hash() const { return FSHA3Hash; }
    void SetSHA3Hash(TKVSHA3Hash* value) { Replace(FSHA3Hash, value); }
    TKVSHA2Hash* SHA2Hash() const { return FSHA2Hash; }
    void SetSHA2Hash(TKVSHA2Hash* value) { Replace(FSHA2Hash, value); }
    TKVJWT* JWT() const { return FJWT; }
    void SetJWT(TKVJWT* value) { Replace(FJWT, value); }

private:
    // An object assigned to a part belongs to the container from then on;
    // the part it replaces is freed. A script that frees it all the same
    // leaves the part nil, never a freed object the container frees again.
    template <class T> void Replace(TObjectRef<T>& part, T* value) {
        if (part == value) return;
        TObject::Free(part.Get());
        part = value;
    }

    TObjectRef<TKVAES> FAES;
    TObjectRef<TKVSHA3Hash> FSHA3Hash;
    TObjectRef<TKVSHA2Hash> FSHA2Hash;
    TObjectRef<TKVJWT> FJWT;
};

} // namespace kv
