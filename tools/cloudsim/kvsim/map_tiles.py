"""The map's servers: a tile server and the pin icon host.

  GET /tiles/<z>/<x>/<y>.png   a 256 x 256 tile of one colour (TILE_COLOUR),
                               for z 0..19 and x, y within the zoom's grid
  GET /api/v1/pin?text=&size=  a square pin icon of PIN_COLOUR, size pixels
                               wide (24 unless given, 8..64)

Small PNG files made here. Each request is in the call log as {"op": "tile",
"z", "x", "y"} or {"op": "pin", "query"}, with the "user_agent" it came
with; the world's fault rules apply (match "tile" or "pin").
"""

import re
import struct
import zlib
from urllib.parse import parse_qs, urlsplit

TILE_COLOUR = (170, 211, 223)
PIN_COLOUR = (208, 32, 112)

_TILE = re.compile(r"^/tiles/(\d+)/(\d+)/(\d+)\.png$")


def matches(path):
    return path.startswith("/tiles/") or path == "/api/v1/pin"


def solid_png(side, colour):
    """An opaque RGB picture of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(colour) * side
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * side))
            + chunk(b"IEND", b""))


def handle(handler, world, verb, path):
    agent = handler.headers.get("User-Agent", "")
    head = verb == "HEAD"
    if verb not in ("GET", "HEAD"):
        return handler._send(405, b"method not allowed", "text/plain", head=head)
    if path == "/api/v1/pin":
        query = urlsplit(handler.path).query
        fault = world.take_fault(path, "pin")
        world.record({"op": "pin", "query": query, "user_agent": agent})
        try:
            size = int(parse_qs(query).get("size", ["24"])[0])
        except ValueError:
            size = 0
        if not 8 <= size <= 64:
            return handler._send(400, b"size 8..64", "text/plain", fault=fault, head=head)
        return handler._send(200, solid_png(size, PIN_COLOUR), "image/png", fault=fault, head=head)
    found = _TILE.match(path)
    fault = world.take_fault(path, "tile")
    if not found:
        world.record({"op": "tile", "path": path, "user_agent": agent})
        return handler._send(404, b"no such tile", "text/plain", fault=fault, head=head)
    z, x, y = (int(v) for v in found.groups())
    world.record({"op": "tile", "z": z, "x": x, "y": y, "user_agent": agent})
    if z > 19 or x >= 1 << z or y >= 1 << z:
        return handler._send(404, b"no such tile", "text/plain", fault=fault, head=head)
    return handler._send(200, solid_png(256, TILE_COLOUR), "image/png", fault=fault, head=head)
