"""The request encodings of the cloud services, written independently of the
client: argument scrambling, the derived statement key and the statements'
AES, and the contract bodies whose strings carry raw UTF-16 code units."""

import base64
import hashlib

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from . import settings


def utf16_units(text):
    """The UTF-16 code units of a str that may hold lone surrogates."""
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]


def from_units(units):
    data = b"".join(bytes((u & 0xFF, u >> 8)) for u in units)
    return data.decode("utf-16-le", "surrogatepass")


def unscramble(text):
    m_inv = pow(settings.SCRAMBLE_MULTIPLIER, -1, 65536)
    return from_units([(m_inv * (u - settings.SCRAMBLE_ADDEND)) % 65536 for u in utf16_units(text)])


def scramble(text):
    m, k = settings.SCRAMBLE_MULTIPLIER, settings.SCRAMBLE_ADDEND
    return from_units([(m * u + k) % 65536 for u in utf16_units(text)])


def derive_key(text):
    """Drop ';' and ':', repeat three times, keep the first 32 characters."""
    text = text.replace(";", "").replace(":", "")
    return (text * 3)[:32]


def session_key(user_claim, exp_claim):
    return derive_key(user_claim.replace("-", "")[:10] + ";" + str(exp_claim)[-5:])


def sha256_hex(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def _cipher(key):
    key_bytes = key.encode("latin-1")
    iv = settings.AES_IV.encode("latin-1")
    if len(key_bytes) != 32 or len(iv) != 16:
        raise ValueError("the statement key must be 32 and the IV 16 characters")
    return Cipher(algorithms.AES(key_bytes), modes.CBC(iv))


def encrypt_text(plain, key):
    padder = padding.PKCS7(128).padder()
    data = padder.update(plain.encode("utf-8")) + padder.finalize()
    enc = _cipher(key).encryptor()
    return base64.b64encode(enc.update(data) + enc.finalize()).decode("ascii")


def decrypt_text(cipher_text, key):
    raw = base64.b64decode(cipher_text.encode("ascii"), validate=True)
    dec = _cipher(key).decryptor()
    padded = dec.update(raw) + dec.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return (unpadder.update(padded) + unpadder.finalize()).decode("utf-8")


def contract_json_string(text):
    """A JSON string literal holding every code unit outside 0x20-0x7E (and the
    quote and backslash) as \\uXXXX, as the contract bodies are written."""
    out = ['"']
    for u in utf16_units(text):
        if 0x20 <= u <= 0x7E and u not in (0x22, 0x5C):
            out.append(chr(u))
        else:
            out.append("\\u%04x" % u)
    out.append('"')
    return "".join(out)
