#!/usr/bin/env python3
"""A stand-in for the chart update service, for the tests.

HTTPS on 127.0.0.1 only, on a free port. The folder given as the only
argument holds cert.pem and key.pem; the service writes its port to "port"
once it listens, appends every request (path and header lines) as one JSON
line to "requests.log", and answers from "routes.json", read anew for each
request: {path: {"status": 200, "body": file, "headers": {...},
"stall": seconds, "not_modified_if_since": true}}. A path without a route
answers 404 with an empty body.
"""
import http.server
import json
import os
import ssl
import sys
import time

folder = sys.argv[1]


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
        if route.get("stall"):
            time.sleep(route["stall"])
        status = route.get("status", 200)
        if route.get("not_modified_if_since") and "If-Modified-Since" in self.headers:
            status = 304
        body = b""
        if "body" in route and status != 304:
            with open(route["body"], "rb") as f:
                body = f.read()
        self.send_response(status)
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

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
