"""HTTP front of the stand-in.

Service contracts travel as the client's contract client writes them:
POST <base><Contract>/<Operation> with a JSON object of one string member
per parameter (code units outside 0x20-0x7E as \\uXXXX); a text result is
{"value":"..."}, an object result {"value":{...}}, btQuery's stream result
the raw body; errors carry a status of 400 or more and
{"error":{"code":"...","message":"..."}}.

Paths (each also under /w/<world id> for a world of its own):
  GET  /kavrenaservice/auth/$model                 service model document
  POST /kavrenaservice/auth/ILoginService/<op>     account operations
  POST /kavrenaservice/api/IApiService/btQuery     the query operation
  POST /kavrena/INotificationService/<op>          notifications
  GET|HEAD /static/<file>, /media/<file>           assets of the fixture (and uploads)
  GET|HEAD /theme/<file>                           theme pictures of the fixture
  GET|HEAD /privacy-policy, /terms-of-use          the product site's pages
  POST /upload/<session>;<token>;P;;;<target>      media upload (multipart part "upload")
  GET  /ipinfo/json                                the address-info document
  POST /v1/chat/completions                        a chat-completions service
  GET  /books/v1/volumes?q=<text>                  the book search (see handle_books)
  any  /echo[/...]                                 the request back (kvsim/echo.py)
  POST /kvremote/<name>/soap/IKvRemoteService      a remote script service (soap_services.py)
  POST /ETrades/Provix/ProvixTR.asmx               the customer web service (soap_services.py)
  GET  /tiles/<z>/<x>/<y>.png, /api/v1/pin         the map's tiles and pin icon (map_tiles.py)
  /admin/...                                       see handle_admin
"""

import json
import mimetypes
import os
import re
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

from . import accounts, echo, encoding, procedures, soap_services, statements, tokens
from . import map_tiles, modes
from .world import World

MODEL = {
    "ILoginService": {op: params for op, params in accounts.OPERATIONS.items()},
    "IApiService": {"btQuery": ["pmQuery"], "cgpi": []},
    "INotificationService": {
        "SendNotificationBySessionGuid": ["UserGuid", "SessionGuid", "FirmGuid", "ProjectGuid",
                                          "NotificationTitle", "NotificationBody"],
        "SendNotificationByWithOutUsers": ["SessionGuid", "WithOutUsersList", "FirmGuid", "ProjectGuid",
                                           "NotificationTitle", "NotificationBody"],
    },
}

CONTENT_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif",
                 ".pdf": "application/pdf", ".mp3": "audio/mpeg", ".wav": "audio/wav", ".mp4": "video/mp4",
                 ".txt": "text/plain; charset=utf-8", ".html": "text/html; charset=utf-8",
                 ".json": "application/json"}


# The product site's pages that the client links to.
SITE_PAGES = {
    "/privacy-policy": "<!DOCTYPE html><html><head><title>Kavrena Privacy Policy</title></head><body>"
                       "<h1>Kavrena Privacy Policy</h1><p id=\"privacy\">The stand-in keeps nothing about you."
                       "</p></body></html>",
    "/terms-of-use": "<!DOCTYPE html><html><head><title>Kavrena Terms of Use</title></head><body>"
                     "<h1>Kavrena Terms of Use</h1><p id=\"terms\">Use the stand-in fairly.</p></body></html>",
}

# The catalogue of the book search.
BOOKS = [
    {"kind": "books#volume", "id": "dune-1",
     "volumeInfo": {"title": "Dune", "subtitle": "The \"desert\" planet", "authors": ["Frank Herbert"],
                    "pageCount": 412}},
    {"kind": "books#volume", "id": "dune-2",
     "volumeInfo": {"title": "Dune Messiah", "authors": ["Frank Herbert"]}},
]


class ContractError(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status, self.code, self.message = status, code, message


class Worlds:
    def __init__(self, fixtures_root, default_fixture):
        self.fixtures_root = fixtures_root
        self.lock = threading.Lock()
        self.items = {"": World("default", fixtures_root, default_fixture)}
        self.counter = 0

    def create(self, fixture):
        with self.lock:
            self.counter += 1
            world_id = "w%d" % self.counter
        world = World(world_id, self.fixtures_root, fixture)
        with self.lock:
            self.items[world_id] = world
        return world

    def get(self, world_id):
        with self.lock:
            return self.items.get(world_id)

    def remove(self, world_id):
        with self.lock:
            world = self.items.pop(world_id, None)
        if world:
            world.close()

    def close(self):
        with self.lock:
            worlds = list(self.items.values())
            self.items.clear()
        for w in worlds:
            w.close()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "cloudsim/1"

    def log_message(self, fmt, *args):  # the call log replaces the access log
        pass

    # ------------------------------------------------------------ plumbing

    def _route(self):
        path = unquote(urlsplit(self.path).path)
        world_id, prefix = "", ""
        if path.startswith("/w/"):
            rest = path[3:]
            world_id, _, tail = rest.partition("/")
            prefix = "/w/" + world_id
            path = "/" + tail
        world = self.server.worlds.get(world_id)
        return world, prefix, path

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _send(self, status, body=b"", content_type="application/json; charset=utf-8", fault=None, head=False):
        if isinstance(body, str):
            body = body.encode("utf-8")
        if fault:
            time.sleep(fault.get("delay_ms", 0) / 1000.0)
            if fault.get("drop"):
                self.close_connection = True
                return
            if "status" in fault:
                status = fault["status"]
                body = fault.get("body", json.dumps({"error": {"code": "Fault", "message": "fault on demand"}}))
                body = body.encode("utf-8") if isinstance(body, str) else body
            elif "body" in fault:
                body = fault["body"].encode("utf-8")
            if fault.get("empty"):
                body = b""
            content_type = fault.get("content_type", content_type)
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in (fault or {}).get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if head:
            return
        cut = (fault or {}).get("cut")
        if cut is not None:
            # The reply breaks off: fewer bytes than announced, then the end.
            self.wfile.write(body[:int(cut)])
            self.wfile.flush()
            self.close_connection = True
            return
        chunk_delay = (fault or {}).get("chunk_delay_ms", 0) / 1000.0
        if chunk_delay and body:
            step = max(1, int((fault or {}).get("chunk_bytes", 16)))
            for i in range(0, len(body), step):
                self.wfile.write(body[i:i + step])
                self.wfile.flush()
                time.sleep(chunk_delay)
        else:
            self.wfile.write(body)

    def _send_json(self, status, value, fault=None):
        text = json.dumps(value, ensure_ascii=True, separators=(",", ":"))
        self._send(status, text, fault=fault)

    def _contract_params(self, body, names):
        try:
            params = json.loads(body.decode("utf-8"))
        except ValueError:
            raise ContractError(400, "BadRequest", "the body is not a JSON object")
        if not isinstance(params, dict):
            raise ContractError(400, "BadRequest", "the body is not a JSON object")
        for n in names:
            if not isinstance(params.get(n, ""), str):
                raise ContractError(400, "BadRequest", "parameter %s is not a text" % n)
        missing = [n for n in names if n not in params]
        if missing:
            raise ContractError(400, "BadRequest", "missing parameters: " + ", ".join(missing))
        return params

    def _base_url(self, prefix):
        host, port = self.server.server_address[:2]
        return "http://%s:%d%s" % (host, port, prefix)

    # ------------------------------------------------------------ verbs

    def do_GET(self):
        self._dispatch("GET")

    def do_HEAD(self):
        self._dispatch("HEAD")

    def do_POST(self):
        self._dispatch("POST")

    def do_DELETE(self):
        self._dispatch("DELETE")

    def do_PUT(self):
        self._dispatch("PUT")

    def do_PATCH(self):
        self._dispatch("PATCH")

    def _dispatch(self, verb):
        world, prefix, path = self._route()
        body = self._body() if verb not in ("GET", "HEAD") else b""
        if path.startswith("/admin/"):
            return self.handle_admin(verb, world, prefix, path, body)
        if world is None:
            return self._send_json(404, {"error": {"code": "NoWorld", "message": "unknown world"}})
        try:
            if echo.matches(path):
                return echo.handle(self, world, verb, path, body)
            if path.endswith("/$model") and verb == "GET":
                fault = world.take_fault(path, "$model")
                world.record({"op": "$model", "path": path})
                return self._send_json(200, MODEL, fault)
            if path.startswith("/kavrenaservice/auth/ILoginService/") and verb == "POST":
                return self.handle_login(world, path.rsplit("/", 1)[1], body, path)
            if path == "/kavrenaservice/api/IApiService/btQuery" and verb == "POST":
                return self.handle_query(world, prefix, body, path)
            if path == "/kavrenaservice/api/IApiService/cgpi" and verb == "POST":
                return self._send_json(200, {"value": "cloudsim"})
            if path.startswith("/kavrena/INotificationService/") and verb == "POST":
                return self.handle_notification(world, path.rsplit("/", 1)[1], body, path)
            if path == "/ipinfo/json" and verb in ("GET", "HEAD"):
                fault = world.take_fault(path)
                world.record({"op": "ipinfo", "path": path})
                return self._send_json(200, {"ip": "127.0.0.1", "city": "Loopback", "org": "Kavrena Stand-in"},
                                       fault)
            if path in SITE_PAGES and verb in ("GET", "HEAD"):
                world.record({"op": verb, "path": path})
                return self._send(200, SITE_PAGES[path], "text/html; charset=utf-8", fault=world.take_fault(path),
                                  head=verb == "HEAD")
            if path == "/books/v1/volumes" and verb == "GET":
                return self.handle_books(world, path)
            if (path.startswith("/static/") or path.startswith("/media/") or path.startswith("/theme/")) \
                    and verb in ("GET", "HEAD"):
                return self.handle_static(world, verb, path)
            if path == "/v1/chat/completions" and verb == "POST":
                return self.handle_chat(world, body, path)
            if path.startswith("/upload/") and verb == "POST":
                return self.handle_upload(world, body, path)
            if soap_services.handles(path) and verb == "POST":
                return soap_services.handle(self, world, path, body)
            if map_tiles.matches(path):
                return map_tiles.handle(self, world, verb, path)
            raise ContractError(404, "NotFound", "no such operation: %s %s" % (verb, path))
        except ContractError as e:
            world.record({"op": "error", "path": masked_upload_path(path), "status": e.status, "message": e.message})
            self._send_json(e.status, {"error": {"code": e.code, "message": e.message}})

    # ------------------------------------------------------------ services

    def handle_books(self, world, path):
        """The volume search of the book service: the books of BOOKS whose
        title holds q (letter case aside), pretty-printed as the service
        writes them or compact (setting books_layout); the setting
        books_reply, when set, is answered as it is."""
        query = parse_qs(urlsplit(self.path).query).get("q", [""])[0]
        fault = world.take_fault(path)
        world.record({"op": "books", "path": path, "q": query})
        with world.lock:
            layout, reply = world.books_layout, world.books_reply
        if reply is None:
            items = [b for b in BOOKS if query.lower() in b["volumeInfo"]["title"].lower()]
            value = {"kind": "books#volumes", "totalItems": len(items)}
            if items:
                value["items"] = items
            if layout == "compact":
                reply = json.dumps(value, separators=(",", ":"))
            else:
                reply = json.dumps(value, indent=2)
        return self._send(200, reply, fault=fault)

    def handle_login(self, world, operation, body, path):
        if operation not in accounts.OPERATIONS:
            raise ContractError(404, "NotFound", "ILoginService has no operation " + operation)
        if self.headers.get("Authorization"):
            raise ContractError(400, "BadRequest", "account calls carry no Authorization header")
        params = self._contract_params(body, accounts.OPERATIONS[operation])
        fault = world.take_fault(path, operation)
        reply, args = accounts.call(world, operation, params)
        world.record({"op": operation, "args": args, "reply": reply if operation not in ("cLogin", "cLoginMobile")
                      or len(reply) < 6 else "<token>"})
        self._send_json(200, {"value": reply}, fault)

    def _bearer(self):
        auth = self.headers.get("Authorization") or ""
        if not auth.startswith("Bearer "):
            raise ContractError(401, "Unauthorized", "no bearer token")
        return auth[len("Bearer "):]

    def handle_query(self, world, prefix, body, path):
        bearer = self._bearer()
        claims = tokens.claims_of(bearer)
        if not claims:
            raise ContractError(401, "Unauthorized", "the bearer token is not valid")
        params = self._contract_params(body, ["pmQuery"])
        pm = params["pmQuery"]
        cipher, sep, rest = pm.partition(" | ")
        key, sep2, token = rest.partition(";token:")
        if not sep or not sep2:
            raise ContractError(400, "BadRequest", "pmQuery is not cipher | key;token:token")
        if token != bearer:
            raise ContractError(401, "Unauthorized", "pmQuery names another token than the bearer")
        if key != encoding.session_key(claims["User"], claims["exp"]):
            raise ContractError(403, "BadKey", "the statement key does not match the token")
        try:
            text = encoding.decrypt_text(cipher, key)
        except Exception:
            raise ContractError(400, "BadCipher", "the statement does not decrypt")
        try:
            stmt = statements.parse(text)
            statements.check(stmt)
        except statements.StatementError as e:
            world.record({"op": "btQuery", "statement": text, "error": str(e)})
            raise ContractError(400, "BadStatement", str(e))
        entry = {"op": "btQuery", "statement": text}
        entry.update(stmt.as_log())
        fault = world.take_fault(path, "btQuery", stmt.proc)
        with world.lock:
            session = world.session_user(claims["User"])
            expired = session is None or world.session_expired(session[1])
            if expired and stmt.proc != "PrgProc_MemberSessionControl":
                entry["status"] = 401
                world.record(entry)
                raise ContractError(401, "Unauthorized", "the session has expired")
            handler = procedures.HANDLERS.get(stmt.proc)
            if fault and "result_id" in fault:
                # A result marked as failed: the procedure did nothing.
                rows = [{"Result_ID": fault["result_id"], "Result_Message": "fault on demand"}]
            elif handler is None:
                rows = procedures.failure("unknown procedure " + stmt.proc)
            elif expired:
                rows = [{"RESULT_ID": 0}]
            else:
                ctx = procedures.Context(world, session[0], claims["User"], self._base_url(prefix))
                rows = handler(ctx, stmt.args)
        entry["reply"] = rows
        world.record(entry)
        self._send(200, json.dumps(rows, ensure_ascii=False, separators=(",", ":")), fault=fault)

    def handle_notification(self, world, operation, body, path):
        names = MODEL["INotificationService"].get(operation)
        if names is None:
            raise ContractError(404, "NotFound", "INotificationService has no operation " + operation)
        params = self._contract_params(body, names)
        fault = world.take_fault(path, operation)
        with world.lock:
            session = world.session_user(params["SessionGuid"])
            if session is None or world.session_expired(session[1]):
                dto = {"Status": False, "Message": "", "Data": "unknown session"}
            else:
                users = params.get("UserGuid", params.get("WithOutUsersList", ""))
                world.db.execute("INSERT INTO notifications VALUES (?,?,?,?,?,?,?)",
                                 (operation, params["SessionGuid"], users, params["FirmGuid"], params["ProjectGuid"],
                                  params["NotificationTitle"], params["NotificationBody"]))
                dto = {"Status": True, "Message": "Notification queued", "Data": str(uuid.uuid4())}
        world.record({"op": operation, "args": params, "reply": dto})
        self._send_json(200, {"value": dto}, fault)

    def handle_chat(self, world, body, path):
        """The chat service: a bearer token (the world's chat token), the
        request body logged as sent (the token is not), and the next queued
        reply: a list of choice contents, or a whole answer object."""
        try:
            request = json.loads(body.decode("utf-8"))
        except ValueError:
            request = None
        authorised = self.headers.get("Authorization", "") == "Bearer " + world.chat_token
        world.record({"op": "chat", "path": path, "body": request, "raw": body.decode("utf-8", "replace"),
                      "authorised": authorised})
        fault = world.take_fault(path, "chat")
        if not authorised:
            return self._send_json(401, {"error": {"message": "Incorrect API key provided.",
                                                   "type": "invalid_request_error", "code": "invalid_api_key"}},
                                   fault)
        with world.lock:
            reply = world.chat_replies.pop(0) if world.chat_replies else ["ok"]
        if isinstance(reply, list):
            reply = {"id": "chatcmpl-sim", "object": "chat.completion", "model": (request or {}).get("model"),
                     "choices": [{"index": i, "message": {"role": "assistant", "content": c},
                                  "finish_reason": "stop"} for i, c in enumerate(reply)]}
        self._send_json(200, reply, fault)

    def handle_upload(self, world, body, path):
        """The media host's upload: the path names the session, the bearer
        token and the target (KAVRENA.TH:1.<firm>,2.<project>,3.<kind>, a
        project the session's user is a member of); the body is multipart
        form data whose part "upload" holds a JPEG file. Stored under
        /media/, answered 201 "name;1". The log never holds the token."""
        fault = world.take_fault(path, "upload")
        fields = path[len("/upload/"):].split(";")
        if len(fields) < 6 or fields[2] != "P":
            raise ContractError(400, "BadRequest", "not an upload address")
        session, token, target = fields[0], fields[1], ";".join(fields[5:])
        claims = tokens.claims_of(token)
        if not claims or claims.get("User") != session:
            raise ContractError(401, "Unauthorized", "session and token do not match")
        row = world.session_user(session)
        if not row or world.session_expired(row[1]):
            raise ContractError(401, "Unauthorized", "no such session")
        upload_member_check(world, row[0], target)
        from email.parser import BytesParser
        from email.policy import HTTP
        content_type = self.headers.get("Content-Type") or ""
        message = BytesParser(policy=HTTP).parsebytes(
            b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
        part = None
        if message.is_multipart():
            for candidate in message.iter_parts():
                if candidate.get_param("name", header="content-disposition") == "upload":
                    part = candidate
        if part is None:
            raise ContractError(400, "BadRequest", "no form part named upload")
        file_name = part.get_filename() or ""
        data = part.get_payload(decode=True) or b""
        if not file_name or not data.startswith(b"\xff\xd8\xff"):
            raise ContractError(400, "BadRequest", "the upload is no JPEG file")
        stored = uuid.uuid4().hex[:12] + ".jpg"
        folder = os.path.join(world.dir, "media")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, stored), "wb") as f:
            f.write(data)
        world.record({"op": "upload", "part": "upload", "file": file_name, "target": target, "stored": stored,
                      "bytes": len(data)})
        self._send(201, stored + ";1", "text/plain; charset=utf-8", fault=fault)

    def handle_static(self, world, verb, path):
        fault = world.take_fault(path)
        world.record({"op": verb, "path": path})
        relative = path.lstrip("/")
        if relative.startswith("static/"):
            relative = relative[len("static/"):]
        uploaded = os.path.join(world.dir, relative)
        if relative.startswith("media/") and "/" not in relative[len("media/"):] and os.path.isfile(uploaded):
            with open(uploaded, "rb") as f:
                return self._send(200, f.read(), "image/jpeg", fault=fault, head=verb == "HEAD")
        full = os.path.realpath(os.path.join(world.static_dir, relative))
        root = os.path.realpath(world.static_dir)
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            return self._send(404, b"not found", "text/plain", fault=fault, head=verb == "HEAD")
        with open(full, "rb") as f:
            data = f.read()
        name = os.path.basename(full)
        content_type = world.content_types.get(name)
        if content_type is None:
            content_type = CONTENT_TYPES.get(os.path.splitext(name)[1].lower()) or \
                mimetypes.guess_type(name)[0] or "application/octet-stream"
        self._send(200, data, content_type, fault=fault, head=verb == "HEAD")

    # ------------------------------------------------------------ admin

    def handle_admin(self, verb, world, prefix, path, body):
        """Admin operations (JSON in, JSON out):
          POST /admin/worlds {"fixture": name}   -> {"id", "base"}   a new world
          DELETE /admin/worlds/<id>                                 drop a world
          POST <world>/admin/load {"fixture": name}                 reload the fixture
          GET  <world>/admin/log                  -> {"calls": [...]} the decoded call log
          DELETE <world>/admin/log                                  clear the log
          POST <world>/admin/faults {"rules": [...]}                replace the fault rules
          POST <world>/admin/settings {"token_ttl", "expire_sessions", "login_reply"}
          POST <world>/admin/chat {"token": text, "replies": [reply, ...]}   the chat service's token and
                                                                       queued replies
          GET  <world>/admin/users                -> {"users": [...]} users with their codes
          GET  <world>/admin/mails                -> {"mails": [...]} each mailed code: address, kind, code
          GET  <world>/admin/table/<name>         -> {"rows": [...]}
          POST /admin/shutdown
        A fault rule: {"match": text found in the path, operation or procedure,
        "times": n, "status": code, "body": text, "empty": true, "delay_ms": n,
        "chunk_delay_ms": n, "chunk_bytes": n, "drop": true, "result_id": n,
        "headers": {name: value} (added to the reply, a Location for instance),
        "content_type": text (in place of the reply's own), "cut": n (only the
        first n bytes of the announced body, then the connection ends)}.
        {"mode": name} in place of "rules" takes the rules of a hostile mode
        (kvsim/modes.py)."""
        try:
            data = json.loads(body.decode("utf-8")) if body else {}
        except ValueError:
            return self._send_json(400, {"error": {"code": "BadRequest", "message": "not JSON"}})
        worlds = self.server.worlds
        if path == "/admin/shutdown" and verb == "POST":
            self._send_json(200, {"ok": True})
            threading.Thread(target=self.server.shutdown, daemon=True).start()
            return
        if path == "/admin/worlds" and verb == "POST":
            try:
                new = worlds.create(data.get("fixture", self.server.default_fixture))
            except (OSError, ValueError, KeyError) as e:
                return self._send_json(400, {"error": {"code": "BadFixture", "message": str(e)}})
            return self._send_json(200, {"id": new.id, "base": "/w/" + new.id})
        if path.startswith("/admin/worlds/") and verb == "DELETE":
            worlds.remove(path.rsplit("/", 1)[1])
            return self._send_json(200, {"ok": True})
        if world is None:
            return self._send_json(404, {"error": {"code": "NoWorld", "message": "unknown world"}})
        if path == "/admin/load" and verb == "POST":
            world.load(data.get("fixture", self.server.default_fixture))
            return self._send_json(200, {"ok": True})
        if path == "/admin/log":
            if verb == "DELETE":
                with world.lock:
                    world.log = []
                return self._send_json(200, {"ok": True})
            with world.lock:
                calls = list(world.log)
            return self._send_json(200, {"calls": calls})
        if path == "/admin/faults" and verb == "POST":
            try:
                rules = modes.rules(data["mode"]) if "mode" in data else list(data.get("rules", []))
            except KeyError:
                return self._send_json(400, {"error": {"code": "NoMode", "message": "no such mode"}})
            with world.lock:
                world.faults = rules
            return self._send_json(200, {"ok": True})
        if path == "/admin/settings" and verb == "POST":
            with world.lock:
                if "token_ttl" in data:
                    world.token_ttl = int(data["token_ttl"])
                if "expire_sessions" in data:
                    world.expire_sessions = bool(data["expire_sessions"])
                if "login_reply" in data:
                    world.login_reply = data["login_reply"]
                if "books_layout" in data:
                    world.books_layout = data["books_layout"]
                if "books_reply" in data:
                    world.books_reply = data["books_reply"]
            return self._send_json(200, {"ok": True})
        if path == "/admin/chat" and verb == "POST":
            with world.lock:
                if "token" in data:
                    world.chat_token = data["token"]
                world.chat_replies = list(data.get("replies", []))
            return self._send_json(200, {"ok": True})
        if path == "/admin/mails" and verb == "GET":
            with world.lock:
                return self._send_json(200, {"mails": list(world.outbox)})
        if path == "/admin/users" and verb == "GET":
            with world.lock:
                cur = world.db.execute("SELECT UserGUID, Email, DisplayName, State, ActivationCode, ResetCode, "
                                       "Digest, Deleted, Undeletable FROM users ORDER BY rowid")
                names = [d[0] for d in cur.description]
                users = [dict(zip(names, r)) for r in cur.fetchall()]
            return self._send_json(200, {"users": users})
        if path.startswith("/admin/table/") and verb == "GET":
            name = path.rsplit("/", 1)[1]
            allowed = {"memberships", "sessions", "mails", "error_logs", "notifications", "params", "assets"}
            allowed |= {"t_" + e for e in procedures.ENTITIES}
            if name not in allowed:
                return self._send_json(404, {"error": {"code": "NotFound", "message": "no such table"}})
            with world.lock:
                cur = world.db.execute('SELECT * FROM "%s"' % name)
                names = [d[0] for d in cur.description]
                rows = [dict(zip(names, r)) for r in cur.fetchall()]
            return self._send_json(200, {"rows": rows})
        return self._send_json(404, {"error": {"code": "NotFound", "message": "no such admin operation"}})


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # A client fetches a screen's pictures several at a time; with the
    # default backlog of five a connection beyond it waits a second for
    # its SYN to be sent again, which no real server makes it do.
    request_queue_size = 128

    def __init__(self, port, fixtures_root, default_fixture, mode=None):
        self.worlds = Worlds(fixtures_root, default_fixture)
        if mode:
            self.worlds.get("").faults = modes.rules(mode)
        self.default_fixture = default_fixture
        super().__init__(("127.0.0.1", port), Handler)


# ------------------------------------------------------------ upload helpers

UPLOAD_TARGET = re.compile(r"^KAVRENA\.TH:1\.([^,;]+),2\.([^,;]+),3\.[^;]*$")


def upload_member_check(world, user, target):
    """An upload names its firm and project; the session's user must be a
    member of that project of that firm."""
    m = UPLOAD_TARGET.match(target)
    if not m:
        raise ContractError(400, "BadRequest", "not an upload target: KAVRENA.TH:1.<firm>,2.<project>,3.<kind>")
    firm, project = m.group(1), m.group(2)
    with world.lock:
        member = world.db.execute("SELECT 1 FROM memberships WHERE Firm_GUID=? AND Project_GUID=? AND UserGUID=?",
                                  (firm, project, user)).fetchone()
    if not member:
        raise ContractError(403, "Forbidden", "not a member of the project the upload names")


def masked_upload_path(path):
    """An upload's path with its token (the second field) masked, for the log."""
    if not path.startswith("/upload/"):
        return path
    fields = path[len("/upload/"):].split(";")
    if len(fields) > 1:
        fields[1] = "<token>"
    return "/upload/" + ";".join(fields)
