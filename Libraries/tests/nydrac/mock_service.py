#!/usr/bin/env python3
"""A stand-in for the chart update service, for the tests.

HTTPS on 127.0.0.1 only, on a free port. The folder given as the only
argument holds cert.pem and key.pem; the service writes its port to "port"
once it listens, appends every request (path and header lines) as one JSON
line to "requests.log", and answers from "routes.json", read anew for each
request: {path: {"status": 200, "body": file, "headers": {...},
"stall": seconds, "not_modified_if_since": true, "filler": bytes,
"no_length": true, "stall_after": bytes, "rate": bytes, "zip_of": [[name,
head, repeat, count, tail]]}}. "filler" answers that many
bytes of "x" (sent as they are made, never held whole) in place of a body
file; "no_length" leaves out Content-Length and closes the connection after
the body; "stall_after" sends that many bytes of the body, then waits
"stall" seconds before the rest (else the wait comes before the answer);
"rate" sends the body that many bytes a second. "zip_of" answers a
deflated zip made for the request whose entries each hold head, repeat
count times, then tail: a small answer that unpacks to gigabytes, never
held unpacked (the texts' characters are its bytes, as Latin-1). A path without a route answers 404 with an empty body.
"""
import http.server
import io
import json
import os
import ssl
import sys
import time
import zipfile

folder = sys.argv[1]


def made_zip(entries):
    """A deflated zip of entries [name, head, repeat, count, tail], each
    holding head, then repeat count times, then tail; written piece by
    piece, so a large entry is never held whole."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, head, repeat, count, tail in entries:
            with z.open(name, "w", force_zip64=False) as f:
                f.write(head.encode("latin-1"))
                block = repeat.encode("latin-1") * max(1, (1 << 20) // max(1, len(repeat)))
                per_block = len(block) // max(1, len(repeat))
                left = count
                while left:
                    n = min(left, per_block)
                    f.write(block[:n * len(repeat)])
                    left -= n
                f.write(tail.encode("latin-1"))
    return out.getvalue()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(json.dumps({"path": self.path, "headers": [f"{k}: {v}" for k, v in self.headers.items()]}) + "\n")
        routes = {}
        try:
            with open(os.path.join(folder, "routes.json")) as f:
                routes = json.load(f)
        except FileNotFoundError:
            pass
        route = routes.get(self.path, {"status": 404})
        stall_after = route.get("stall_after")
        if route.get("stall") and stall_after is None:
            time.sleep(route["stall"])
        status = route.get("status", 200)
        if route.get("not_modified_if_since") and "If-Modified-Since" in self.headers:
            status = 304
        body = b""
        if "body" in route and status != 304:
            with open(route["body"], "rb") as f:
                body = f.read()
        filler = route.get("filler", 0) if status != 304 else 0
        if route.get("zip_of") and status != 304:
            body = made_zip(route["zip_of"])
        length = filler if filler else len(body)
        self.send_response(status)
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if route.get("no_length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        try:
            if route.get("rate"):
                data = body if body else b"x" * filler
                step = route["rate"]
                for at in range(0, len(data), step):
                    self.wfile.write(data[at:at + step])
                    self.wfile.flush()
                    time.sleep(1)
            elif filler:
                chunk = b"x" * (1 << 20)
                sent = 0
                while sent < filler:
                    n = min(len(chunk), filler - sent)
                    self.wfile.write(chunk[:n])
                    sent += n
            elif route.get("cut_after") is not None:
                # The length told, then the connection closed part way.
                self.wfile.write(body[:route["cut_after"]])
                self.wfile.flush()
                self.close_connection = True
            elif stall_after is not None:
                self.wfile.write(body[:stall_after])
                self.wfile.flush()
                time.sleep(route.get("stall", 0))
                self.wfile.write(body[stall_after:])
            else:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            # The client gave up on the answer, as it may.
            self.close_connection = True

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
