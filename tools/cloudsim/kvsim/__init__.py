"""The cloud stand-in: the account, query and notification services of the
Kavrena platform, static assets and the address-info document, served on
127.0.0.1 for the client's tests and demo. Its cryptography comes from
python3-cryptography and python3-jwt, never from the client's code, so the two
sides cannot share a bug."""
