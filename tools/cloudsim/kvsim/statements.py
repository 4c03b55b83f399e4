"""The grammar of the cloud statements:

    stmt := "EXEC " ( db "..[" proc "] " | proc " " ) args
    args := lit ("," lit)*           (no blanks)
    lit  := "'" ( any char but ' | "''" )* "'"  |  "N'" ... "'"
"""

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


def quote(text):
    return "'" + text.replace("'", "''") + "'"
