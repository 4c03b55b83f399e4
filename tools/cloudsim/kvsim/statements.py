"""The grammar of the cloud statements:

    stmt := "EXEC " ( db "..[" proc "] " | proc " " ) args
    db   := ZBNCLOUD | ZBNDB          (compared without case)
    args := lit ("," lit)*           (no blanks)
    lit  := "'" ( any char but ' | "''" )* "'"  |  "N'" ... "'"

and what the service refuses beyond the grammar (check): a database it
does not have, a procedure under another head than its own (a database
where it has none, none where it has one), a JSON document in a plain
literal instead of N'...', and a plain literal with characters outside the
database's code page (they would arrive as "?")."""

import json
import re


class StatementError(ValueError):
    pass


_HEAD = re.compile(r"EXEC (?:(?P<db>[A-Za-z]+)\.\.\[(?P<proc1>[A-Za-z0-9_]+)\] |(?P<proc2>[A-Za-z0-9_]+) )")


class Statement:
    def __init__(self, db, proc, args, unicode_flags):
        self.db = db
        self.proc = proc
        self.args = args
        self.unicode = unicode_flags

    def as_log(self):
        return {"db": self.db, "proc": self.proc, "args": self.args, "unicode": self.unicode}


def parse(text):
    m = _HEAD.match(text)
    if not m:
        raise StatementError("not an EXEC statement")
    db = m.group("db") or ""
    proc = m.group("proc1") or m.group("proc2")
    pos = m.end()
    args, flags = [], []
    while True:
        unicode_lit = text.startswith("N'", pos)
        if unicode_lit:
            pos += 1
        if pos >= len(text) or text[pos] != "'":
            raise StatementError("argument %d is not a quoted literal" % (len(args) + 1))
        pos += 1
        value = []
        while True:
            end = text.find("'", pos)
            if end < 0:
                raise StatementError("unterminated literal")
            value.append(text[pos:end])
            if text.startswith("''", end):
                value.append("'")
                pos = end + 2
                continue
            pos = end + 1
            break
        args.append("".join(value))
        flags.append(unicode_lit)
        if pos == len(text):
            break
        if text[pos] != ",":
            raise StatementError("expected ',' after argument %d" % len(args))
        pos += 1
    return Statement(db, proc, args, flags)


# The database of each procedure; the two member procedures named here run
# in the connection's own database and are sent without one.
DATABASES = ("ZBNCLOUD", "ZBNDB")
NO_DATABASE = {"PrgProc_SG_GetMemberProfile", "PrgProc_SG_DelMember"}
IN_ZBNDB = {"PrgProc_MemberSessionControl"}
CODE_PAGE = "cp1254"  # the Turkish code page of the cloud database's plain texts


def database_of(proc):
    if proc in NO_DATABASE:
        return ""
    return "ZBNDB" if proc in IN_ZBNDB else "ZBNCLOUD"


def _is_json_document(text):
    if not text[:1] in ("{", "["):
        return False
    try:
        json.loads(text)
    except ValueError:
        return False
    return True


def check(stmt, code_page=CODE_PAGE):
    """Raises StatementError for a statement the service refuses."""
    db = stmt.db.upper()
    if db and db not in DATABASES:
        raise StatementError("unknown database %s" % stmt.db)
    expected = database_of(stmt.proc)
    if db != expected:
        raise StatementError("%s is sent %s" % (stmt.proc, "under " + expected if expected else "without a database"))
    for n, (value, unicode_lit) in enumerate(zip(stmt.args, stmt.unicode), 1):
        if unicode_lit:
            continue
        if _is_json_document(value):
            raise StatementError("argument %d is a JSON document in a plain literal, not N'...'" % n)
        try:
            value.encode(code_page)
        except UnicodeEncodeError:
            raise StatementError("argument %d holds characters outside the code page %s; use N'...'" % (n, code_page))


def quote(text):
    return "'" + text.replace("'", "''") + "'"
