"""Hostile modes: named sets of fault rules (see the rule keys in
server.Handler.handle_admin), so that a test and a person at the demo can
start the stand-in answering one fault on purpose:

  cloudsim --mode session-401          the default world starts in the mode
  POST <world>/admin/faults {"mode": "session-401"}   a world switches to it

The session modes spoil the member-session check (PrgProc_MemberSessionControl)
and nothing else; the login modes spoil the sign-in (cLogin) and nothing else.
"""

import json

SESSION = "MemberSessionControl"
LOGIN = "cLogin"


def _nested(depth):
    return "[" * depth + "]" * depth


HTML_PAGE = ("<!DOCTYPE html><html><head><title>Sign in to the network</title></head>"
             "<body><h1>Please accept the terms of this network</h1></body></html>")

MODES = {
    # The session check refused outright, as an expired session's queries are.
    "session-401": [{"match": SESSION, "status": 401,
                     "body": json.dumps({"error": {"code": "Unauthorized", "message": "the session has expired"}})}],
    # A network's sign-in page in place of the reply.
    "session-html": [{"match": SESSION, "body": HTML_PAGE, "content_type": "text/html; charset=utf-8"}],
    # A reply nested far deeper than any reader should follow.
    "session-nested": [{"match": SESSION, "body": "[{\"RESULT_ID\":" + _nested(100000) + "}]"}],
    # The session unknown, and the silent second sign-in refused too.
    "session-refused": [{"match": SESSION, "result_id": 0},
                        {"match": LOGIN, "body": json.dumps({"value": "-1"})}],
    # The check answers, one byte a second, far longer than anyone waits.
    "session-trickle": [{"match": SESSION, "body": " " * 600 + "[{\"RESULT_ID\":1}]",
                         "chunk_delay_ms": 1000, "chunk_bytes": 1}],
    # Sign-in replies that cannot be read.
    "login-cut": [{"match": LOGIN, "cut": 12}],
    "login-html": [{"match": LOGIN, "body": HTML_PAGE, "content_type": "text/html; charset=utf-8"}],
    "login-500": [{"match": LOGIN, "status": 500}],
    "login-nul": [{"match": LOGIN, "body": "{\"value\":\"-1\"}\u0000{\"value\":\"x\"}"}],
    "login-wrong-type": [{"match": LOGIN, "body": json.dumps({"value": {"token": 123456}})}],
}


def rules(name):
    """A fresh copy of the mode's rules; KeyError for a mode that does not exist."""
    return json.loads(json.dumps(MODES[name]))
