#pragma once
// TAESEncryption: the cryptography pack's AES component. Texts become bytes
// by the Unicode setting; cipher texts are written in the output format.
// With the IV mode rand every encryption draws a new IV and puts it in front
// of the cipher bytes, where decryption reads it back; userdefined uses the
// IV setting, which must then be 16 bytes. Streams and files are encrypted
// as bytes, without a text form.

#include "platform/crypto/crypto_settings.h"
#include "platform/rtl/component.h"

namespace kv {

class TStream;

class TAESEncryption : public TComponent {
    KV_OBJECT(TAESEncryption, TComponent)
public:
    explicit TAESEncryption(TComponent* owner = nullptr) : TComponent(owner) {}

    TAESKeyLength KeyLength() const { return FKeyLength; }
    void SetKeyLength(TAESKeyLength value) { FKeyLength = value; }
    const QString& Key() const { return FKey; }
    void SetKey(const QString& value) { FKey = value; }
    TAESType AType() const { return FAType; }
    void SetAType(TAESType value) { FAType = value; }
    TConvertType OutputFormat() const { return FOutputFormat; }
    void SetOutputFormat(TConvertType value) { FOutputFormat = value; }
    TIVMode IVMode() const { return FIVMode; }
    void SetIVMode(TIVMode value) { FIVMode = value; }
    const QString& IV() const { return FIV; }
    void SetIV(const QString& value) { FIV = value; }
    TPaddingMode PaddingMode() const { return FPaddingMode; }
    void SetPaddingMode(TPaddingMode value) { FPaddingMode = value; }
    TUnicode Unicode() const { return FUnicode; }
    void SetUnicode(TUnicode value) { FUnicode = value; }

    QString Encrypt(const QString& plain);
    QString Decrypt(const QString& cipher);
    QByteArray EncryptBytes(const QByteArray& plain);
    QByteArray DecryptBytes(const QByteArray& cipher);
    // The whole of input (from its start) into output at its position.
    void EncryptStream(TStream* input, TStream* output);
    void DecryptStream(TStream* input, TStream* output);
    void EncryptFile(const QString& inputFile, const QString& outputFile);
    void DecryptFile(const QString& inputFile, const QString& outputFile);

private:
    QByteArray KeyBytes() const;
    QByteArray UserIV() const;
    bool UsesIV() const { return FAType != TAESType::atECB; }

    TAESKeyLength FKeyLength = TAESKeyLength::kl128;
    QString FKey;
    TAESType FAType = TAESType::atCBC;
    TConvertType FOutputFormat = TConvertType::hexa;
    TIVMode FIVMode = TIVMode::rand;
    QString FIV;
    TPaddingMode FPaddingMode = TPaddingMode::PKCS7;
    TUnicode FUnicode = TUnicode::yesUni;
};

} // namespace kv
