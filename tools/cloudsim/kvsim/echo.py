"""The echo service, for the scripts' web clients (REST, plain HTTP).

  <any verb> /echo[/<more>]   the request back as JSON: method, path (below
                              the world), query (name -> list of values),
                              raw_query, headers (name -> value as sent),
                              body (the bytes as UTF-8 text), body_base64
                              and content_type
  .../echo/raw[/<more>]       the request body back as it came, under the
                              request's content type
  .../echo/text               a reply that is no JSON ("plain text, not JSON")
  .../echo/empty              200 and an empty body
  .../echo/status/<code>      the JSON echo under that status

The world's fault rules (POST admin/faults) apply as to every service: a
delay, a dropped connection, another status or body. Each request is in
the call log as {"op": "echo", "method", "path"}.
"""

import base64
import json
from urllib.parse import parse_qs, urlsplit


def matches(path):
    return path == "/echo" or path.startswith("/echo/")


def handle(handler, world, verb, path, body):
    split = urlsplit(handler.path)
    fault = world.take_fault(path, "echo")
    world.record({"op": "echo", "method": verb, "path": path})
    content_type = handler.headers.get("Content-Type")
    if path == "/echo/raw" or path.startswith("/echo/raw/"):
        return handler._send(200, body, content_type or "application/octet-stream", fault=fault,
                             head=verb == "HEAD")
    if path == "/echo/text":
        return handler._send(200, "plain text, not JSON", "text/plain; charset=utf-8", fault=fault,
                             head=verb == "HEAD")
    if path == "/echo/empty":
        return handler._send(200, b"", "application/json", fault=fault, head=verb == "HEAD")
    status = 200
    if path.startswith("/echo/status/"):
        try:
            status = int(path.rsplit("/", 1)[1])
        except ValueError:
            status = 400
    value = {
        "method": verb,
        "path": path,
        "query": parse_qs(split.query, keep_blank_values=True),
        "raw_query": split.query,
        "headers": {name: v for name, v in handler.headers.items()},
        "body": body.decode("utf-8", "replace"),
        "body_base64": base64.b64encode(body).decode("ascii"),
        "content_type": content_type,
    }
    text = json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    handler._send(status, text, fault=fault, head=verb == "HEAD")
