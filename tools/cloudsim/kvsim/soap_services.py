"""The SOAP 1.1 services of the stand-in, written independently of the
client:

  POST /kvremote/<name>/soap/IKvRemoteService   a project's remote script
      service (RPC style). <name> is the last step of the ServiceAddress of
      a parameter of module PROJECT.DATA.REMOTESERVICE, whose options
      (SingleToken, UseCryption, UseZipCompress) it follows. KvRemoteLogin
      checks the single token and the fixture's credentials
      ("remote_service": {"login_name", "master_key"}), both decoded under
      the single token, and answers a new active token encoded under it;
      KvRemoteExec checks the active token and echoes "echo:<command>|<data>",
      encoded when UseCryption is "1".
  POST /ETrades/Provix/ProvixTR.asmx            the customer web service
      (document style, namespace "customer_service": {"namespace"} of the
      fixture): DoOperation/Param answered "OK:<Param>" in DoOperationResult.

Each call checks the SOAPAction header and the element names and is logged
(op KvRemoteLogin, KvRemoteExec or DoOperation, with what it decoded). Fault
rules matching the operation may carry "soap_fault": text (a SOAP Fault with
status 500) and, for the login, "empty_token": true (an empty answer).

The codec: an empty text stays empty; with compression the text's UTF-16LE
bytes go through zlib into Base64 with CR LF after every 76 characters;
then AES-256-CBC under the derived key (encoding.encrypt_text)."""

import base64
import json
import re
import uuid
import xml.etree.ElementTree as ET
import zlib

from . import encoding

SOAP_ENV = "http://schemas.xmlsoap.org/soap/envelope/"
REMOTE_NS = "urn:ukvRmServiceIntf-IKvRemoteService"
REMOTE_OPS = ("KvRemoteLogin", "KvRemoteExec", "KvRemoteRegister")
REMOTE_PATH = re.compile(r"^/kvremote/([^/]+)/soap/IKvRemoteService$")
CUSTOMER_PATH = "/ETrades/Provix/ProvixTR.asmx"
DEFAULT_CUSTOMER_NS = "http://cloudsim.test/provek/"


class SoapError(Exception):
    def __init__(self, message, status=500):
        super().__init__(message)
        self.message, self.status = message, status


def handles(path):
    return bool(REMOTE_PATH.match(path)) or path == CUSTOMER_PATH


# ------------------------------------------------------------ codec

def base64_lines(data):
    text = base64.b64encode(data).decode("ascii")
    return "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))


def encode(text, key_text, zip_on):
    if text == "":
        return ""
    if zip_on:
        text = base64_lines(zlib.compress(text.encode("utf-16-le")))
    return encoding.encrypt_text(text, encoding.derive_key(key_text))


def decode(text, key_text, zip_on):
    if text == "":
        return ""
    plain = encoding.decrypt_text("".join(text.split()), encoding.derive_key(key_text))
    if zip_on and plain:
        raw = base64.b64decode("".join(plain.split()), validate=True)
        plain = zlib.decompress(raw).decode("utf-16-le")
    return plain


# ------------------------------------------------------------ envelopes

def _call_element(body):
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        raise SoapError("the request is not XML", 400)
    if root.tag != "{%s}Envelope" % SOAP_ENV:
        raise SoapError("the request is not a SOAP 1.1 envelope", 400)
    soap_body = root.find("{%s}Body" % SOAP_ENV)
    if soap_body is None or len(soap_body) != 1:
        raise SoapError("the SOAP body must hold one call element", 400)
    return soap_body[0]


def _envelope(inner):
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<soap:Envelope xmlns:soap="%s"><soap:Body>%s</soap:Body></soap:Envelope>' % (SOAP_ENV, inner))


def _text(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\r", "&#13;"))


def fault_envelope(message):
    return _envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%s</faultstring></soap:Fault>"
                     % _text(message))


# ------------------------------------------------------------ the remote script service

def _service_options(world, name):
    suffix = "/kvremote/" + name
    with world.lock:
        rows = world.db.execute("SELECT Value_Text FROM params WHERE Module_Name='PROJECT.DATA.REMOTESERVICE'"
                                ).fetchall()
    for (text,) in rows:
        try:
            options = json.loads("{" + (text or "") + "}")
        except ValueError:
            continue
        if str(options.get("ServiceAddress", "")).endswith(suffix):
            return options
    return None


def _remote_args(call, operation):
    if call.tag != "{%s}%s" % (REMOTE_NS, operation):
        raise SoapError("the call element is not %s in %s" % (operation, REMOTE_NS), 400)
    args = {}
    for child in call:
        if child.tag in ("kvToken", "kvCommand", "kvData"):
            args[child.tag] = child.text or ""
    missing = [n for n in ("kvToken", "kvCommand", "kvData") if n not in args]
    if missing:
        raise SoapError("missing elements: " + ", ".join(missing), 400)
    return args


def remote_call(world, name, action, body, fault):
    operation = action.strip('"').rpartition("#")[2]
    if operation not in REMOTE_OPS or action != '"%s#%s"' % (REMOTE_NS, operation):
        raise SoapError("unexpected SOAPAction %s" % action, 400)
    options = _service_options(world, name)
    if options is None:
        raise SoapError("no remote service named " + name, 404)
    args = _remote_args(_call_element(body), operation)
    zip_on = str(options.get("UseZipCompress")) == "1"
    crypt_on = str(options.get("UseCryption")) == "1"
    state = world.__dict__.setdefault("remote_active_tokens", {})
    if fault and "soap_fault" in fault:
        world.record({"op": operation, "service": name, "fault": fault["soap_fault"]})
        raise SoapError(fault["soap_fault"])
    if operation == "KvRemoteLogin":
        if args["kvToken"] != options.get("SingleToken"):
            world.record({"op": operation, "service": name, "login": "bad token"})
            raise SoapError("Unknown single token")
        expected = getattr(world, "spec", {}).get("remote_service", {})
        login = decode(args["kvCommand"], args["kvToken"], zip_on)
        key = decode(args["kvData"], args["kvToken"], zip_on)
        if login != expected.get("login_name") or key != expected.get("master_key"):
            world.record({"op": operation, "service": name, "login": "bad credentials"})
            raise SoapError("Invalid login")
        active = "" if (fault and fault.get("empty_token")) else "AT-" + uuid.uuid4().hex
        with world.lock:
            state[name] = active
        world.record({"op": operation, "service": name, "login": "ok", "encoded_command": args["kvCommand"],
                      "empty_token": active == ""})
        return encode(active, args["kvToken"], zip_on)
    if operation == "KvRemoteExec":
        with world.lock:
            active = state.get(name)
        if not active or args["kvToken"] != active:
            world.record({"op": operation, "service": name, "error": "bad token"})
            raise SoapError("Unknown active token")
        command, data = args["kvCommand"], args["kvData"]
        if crypt_on:
            command, data = decode(command, active, zip_on), decode(data, active, zip_on)
        world.record({"op": operation, "service": name, "command": command, "data": data,
                      "sent_command": args["kvCommand"]})
        answer = "echo:%s|%s" % (command, data)
        return encode(answer, active, zip_on) if crypt_on else answer
    raise SoapError("KvRemoteRegister is not served here")


def remote_reply(operation, result):
    return _envelope('<NS1:%sResponse xmlns:NS1="%s"><return>%s</return></NS1:%sResponse>'
                     % (operation, REMOTE_NS, _text(result), operation))


# ------------------------------------------------------------ the customer web service

def customer_call(world, action, body, fault):
    namespace = getattr(world, "spec", {}).get("customer_service", {}).get("namespace", DEFAULT_CUSTOMER_NS)
    if action != '"%sDoOperation"' % namespace:
        raise SoapError("unexpected SOAPAction %s" % action, 400)
    call = _call_element(body)
    if call.tag != "{%s}DoOperation" % namespace:
        raise SoapError("the call element is not DoOperation in " + namespace, 400)
    param = call.find("{%s}Param" % namespace)
    if param is None:
        raise SoapError("DoOperation has no Param element", 400)
    text = param.text or ""
    world.record({"op": "DoOperation", "param": text})
    if fault and "soap_fault" in fault:
        raise SoapError(fault["soap_fault"])
    return _envelope('<DoOperationResponse xmlns="%s"><DoOperationResult>%s</DoOperationResult>'
                     '</DoOperationResponse>' % (namespace, _text("OK:" + text)))


# ------------------------------------------------------------ the front

def handle(handler, world, path, body):
    """Answers one POST through the handler's _send."""
    action = handler.headers.get("SOAPAction") or ""
    content_type = (handler.headers.get("Content-Type") or "").lower()
    remote = REMOTE_PATH.match(path)
    operation = action.strip('"').rpartition("#")[2] if remote else "DoOperation"
    fault = world.take_fault(path, operation)
    reply_type = "text/xml; charset=utf-8"
    try:
        if not content_type.startswith("text/xml"):
            raise SoapError("the request is not text/xml", 415)
        if remote:
            reply = remote_reply(operation, remote_call(world, remote.group(1), action, body, fault))
        else:
            reply = customer_call(world, action, body, fault)
    except SoapError as e:
        return handler._send(e.status, fault_envelope(e.message), reply_type)
    except Exception as e:  # a text that does not decode
        return handler._send(500, fault_envelope("cannot decode: %s" % type(e).__name__), reply_type)
    passed_on = {k: v for k, v in (fault or {}).items() if k not in ("soap_fault", "empty_token")}
    return handler._send(200, reply, reply_type, fault=passed_on or None)
