"""Constants the stand-in shares with the client. Each one is a setting on the
client side with the same default; both sides read the same environment
variable, so a test can change one and keep the two in step."""

import os


def _int(name, default):
    value = os.environ.get(name)
    return int(value, 0) if value else default


def _text(name, default):
    return os.environ.get(name) or default


# The affine substitution of the account service's arguments: out = m*in + k
# modulo 65536 over UTF-16 code units (m odd, so it can be inverted).
SCRAMBLE_MULTIPLIER = _int("KV_SCRAMBLE_MULTIPLIER", 0x9E37)
SCRAMBLE_ADDEND = _int("KV_SCRAMBLE_ADDEND", 0x3A5B)

# The fixed initialisation vector of the statements' AES, 16 ASCII characters.
AES_IV = _text("KV_AES_IV", "Kv5tud10-Qry-IV!")

# The stand-in's own secret for signing tokens (the client never checks it).
TOKEN_SECRET = _text("KV_CLOUDSIM_TOKEN_SECRET", "cloudsim-token-secret")
TOKEN_TTL_SECONDS = _int("KV_CLOUDSIM_TOKEN_TTL", 24 * 3600)
