"""Session tokens: HS256 JSON Web Tokens with the claims the client reads,
"User" (the session GUID) and "exp" (Unix seconds)."""

import time
import uuid

import jwt

from . import settings


def issue(ttl_seconds, now=None):
    """A new session GUID and its signed token."""
    now = int(time.time() if now is None else now)
    session = str(uuid.uuid4())
    claims = {"User": session, "exp": now + int(ttl_seconds), "iat": now}
    return session, jwt.encode(claims, settings.TOKEN_SECRET, algorithm="HS256")


def claims_of(token):
    """The claims of a token signed by us, expired or not; None when the
    signature or the form is wrong."""
    try:
        return jwt.decode(token, settings.TOKEN_SECRET, algorithms=["HS256"],
                          options={"verify_exp": False, "require": ["User", "exp"]})
    except jwt.PyJWTError:
        return None
