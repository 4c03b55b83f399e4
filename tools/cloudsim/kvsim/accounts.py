"""The account service ILoginService. Every argument except those of the
mobile login arrives scrambled; passwords arrive as SHA-256 digests.

Reply codes, as the client's screens read them. Where the protocol leaves
a meaning open the stand-in picks one:
  cDoRegister: "2" registered (code mailed), "-1" registered before but not
    activated (code mailed again), "1" address in use, "-2" display name
    invalid (under 2 or over 50 characters), "-3" password invalid (the
    digest of the empty text), "-4" mail invalid, "-5" general error, "-6"
    reference code not among the fixture's reference_codes, "-7" the
    address belongs to an inactive account. A deleted account's address
    registers anew.
  cValMemActCode: a wrong code answers "0".
  cLogin: "-1" unknown address or wrong password, "-3" not activated,
    "-22" outside the permitted address group.
"""

import random
import re
import uuid

from . import encoding, tokens

EMPTY_DIGEST = encoding.sha256_hex("")
_HEX64 = re.compile(r"^[0-9a-f]{64}$")

OPERATIONS = {
    "cLogin": ["User", "Password", "ABrowser", "ALong", "ALat"],
    "cLoginMobile": ["User", "Password"],
    "cDoRegister": ["DisplayName", "Email", "Password", "ABirthDate", "AGender", "AInviter_GUID"],
    "cValMemActCode": ["AEmail", "AActivationCode"],
    "cValMemResendActCode": ["AEmail"],
    "cKontrol": ["TK"],
    "cRecoverPassword": ["AEmail"],
    "cChangePassword": ["AEmail", "AConfirmCode", "ANewPassword", "AReNewPassword"],
}


def _code():
    return "%06d" % random.randint(0, 999999)


def _user(world, mail):
    return world.db.execute(
        "SELECT UserGUID, Email, Digest, DisplayName, State, ActivationCode, ResetCode, IpBlocked "
        "FROM users WHERE Email=? AND Deleted=0", (mail,)).fetchone()


def call(world, operation, params):
    """(reply text, decoded arguments for the log)."""
    names = OPERATIONS[operation]
    if operation == "cLoginMobile":
        args = {n: params.get(n, "") for n in names}
    else:
        args = {n: encoding.unscramble(params.get(n, "")) for n in names}
    with world.lock:
        reply = _HANDLERS[operation](world, args)
    return reply, args


def _login(world, a):
    if world.login_reply is not None:
        return world.login_reply
    user = _user(world, a["User"])
    if not user or user[2] != a["Password"]:
        return "-1"
    if user[7]:
        return "-22"
    if user[4] != "active":
        return "-3"
    return world.new_session(user[0])


def _login_mobile(world, a):
    row = world.db.execute("SELECT UserGUID, Digest, State FROM users WHERE UserGUID=? AND Deleted=0",
                           (a["User"],)).fetchone()
    if not row or row[1] != encoding.sha256_hex(a["Password"]) or row[2] != "active":
        return "-1"
    return world.new_session(row[0])


def _register(world, a):
    name, mail, digest = a["DisplayName"].strip(), a["Email"].strip().lower(), a["Password"]
    if len(name) < 2 or len(name) > 50:
        return "-2"
    if not re.match(r"^[^@\s]+@[^@\s]+\.[^@\s]+$", mail):
        return "-4"
    if not _HEX64.match(digest) or digest == EMPTY_DIGEST:
        return "-3"
    inviter = a["AInviter_GUID"]
    if ";RefCode:" in inviter:
        ref = inviter.split(";RefCode:", 1)[1]
        if ref not in world.reference_codes:
            return "-6"
    user = _user(world, mail)
    if user:
        if user[4] == "pending":
            code = world.mail_code(mail, "activation", _code())
            world.db.execute("UPDATE users SET ActivationCode=? WHERE UserGUID=?", (code, user[0]))
            return "-1"
        if user[4] == "inactive":
            return "-7"
        return "1"
    code = world.mail_code(mail, "activation", _code())
    world.db.execute("INSERT INTO users VALUES (?,?,?,?,?,?,?,0,0,0)",
                     (str(uuid.uuid4()).upper(), mail, digest, name, "pending", code, ""))
    return "2"


def _validate(world, a):
    mail, code = a["AEmail"].strip().lower(), a["AActivationCode"].strip()
    if not mail:
        return "-4"
    if not code:
        return "-3"
    user = _user(world, mail)
    if not user:
        return "2"
    if user[4] == "active":
        return "-1"
    if user[4] == "inactive":
        return "-2"
    if code != user[5]:
        return "0"
    world.db.execute("UPDATE users SET State='active', ActivationCode='' WHERE UserGUID=?", (user[0],))
    return "1"


def _mail_code(world, a, column, kind, answers):
    """The resend and recover operations: a new code in `column` for an
    address in the right state (it voids the one mailed before); answers
    maps the other states to replies."""
    mail = a["AEmail"].strip().lower()
    if not mail:
        return "-4"
    user = _user(world, mail)
    if not user:
        return "-5"
    if user[4] in answers:
        return answers[user[4]]
    code = world.mail_code(mail, kind, _code())
    world.db.execute("UPDATE users SET %s=? WHERE UserGUID=?" % column, (code, user[0]))
    return "2"


def _resend(world, a):
    return _mail_code(world, a, "ActivationCode", "activation", {"active": "1", "inactive": "-2"})


def _kontrol(world, a):
    claims = tokens.claims_of(a["TK"])
    if not claims:
        return "0"
    row = world.session_user(claims["User"])
    return "1" if row and not world.session_expired(row[1]) else "0"


def _recover(world, a):
    return _mail_code(world, a, "ResetCode", "reset", {"pending": "-1", "inactive": "-2"})


def _change(world, a):
    mail, code = a["AEmail"].strip().lower(), a["AConfirmCode"].strip()
    new, again = a["ANewPassword"], a["AReNewPassword"]
    if not mail:
        return "-7"
    if not code:
        return "-9"
    if not new or new == EMPTY_DIGEST:
        return "-8"
    if not again or again == EMPTY_DIGEST:
        return "-6"
    if not _HEX64.match(new):
        return "-4"
    if not _HEX64.match(again):
        return "-3"
    if new != again:
        return "-2"
    user = _user(world, mail)
    if not user or not user[6] or user[6] != code:
        return "-1"
    world.db.execute("UPDATE users SET Digest=?, ResetCode='' WHERE UserGUID=?", (new, user[0]))
    return "1"


_HANDLERS = {
    "cLogin": _login,
    "cLoginMobile": _login_mobile,
    "cDoRegister": _register,
    "cValMemActCode": _validate,
    "cValMemResendActCode": _resend,
    "cKontrol": _kontrol,
    "cRecoverPassword": _recover,
    "cChangePassword": _change,
}
