#!/usr/bin/env python3
"""The local HTTPS page server of the integration tests.

It stands in for the hosted assistant on the address the test build is compiled with. One server
runs per test, inside that test's own network namespace, so tests run in parallel on one port.

  page_server.py --port PORT --test-dir DIR --default-pages DIR --home HOME

- Makes a certificate authority and a server certificate for 127.0.0.1 and for localhost (the same
  pages on another origin) in DIR/tls and trusts the authority in the NSS database of HOME
  (HOME/.pki/nssdb), where the web engine looks for it.
- Serves GET requests from DIR/pages first, then from the default pages; "/" is "index.html" and
  the query is ignored when a file is looked up. A file NAME.headers next to a file adds its lines
  ("Name: value") to that file's response headers. Every request line is appended to
  DIR/requests.log.
- A POST to /report appends its body, one JSON value, as one line to DIR/reports.jsonl: pages tell
  the test what they saw this way.
- Prints "ready" on standard output once it listens; ends on SIGTERM.
"""

import argparse
import http.server
import json
import mimetypes
import os
import signal
import socketserver
import ssl
import subprocess
import sys
import threading
from pathlib import Path


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(tls: Path):
    tls.mkdir(parents=True, exist_ok=True)
    ca_key, ca_cert = tls / "ca.key", tls / "ca.pem"
    key, request, cert = tls / "server.key", tls / "server.csr", tls / "server.pem"
    extensions = tls / "server.ext"
    run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", ca_key, "-out", ca_cert, "-days", "2", "-subj", "/CN=Vaxo test authority",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1"])
    extensions.write_text("basicConstraints=critical,CA:FALSE\n"
                          "keyUsage=critical,digitalSignature\n"
                          "extendedKeyUsage=serverAuth\n"
                          "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run(["openssl", "x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
         "-out", cert, "-days", "2", "-extfile", extensions])
    return ca_cert, cert, key


def trust_authority(home: Path, ca_cert: Path):
    database = home / ".pki" / "nssdb"
    database.mkdir(parents=True, exist_ok=True)
    if not (database / "cert9.db").exists():
        run(["certutil", "-N", "-d", f"sql:{database}", "--empty-password"])
    run(["certutil", "-A", "-d", f"sql:{database}", "-n", "vaxo-test-authority", "-t", "C,,", "-i", ca_cert])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VaxoTestPages/1"

    def log_message(self, format, *args):
        pass

    def note_request(self):
        with self.server.log_lock:
            with open(self.server.test_dir / "requests.log", "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path}\n")

    def send_body(self, status, body: bytes, content_type="text/plain; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def find_file(self, path: str):
        relative = path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        for root in (self.server.test_dir / "pages", self.server.default_pages):
            candidate = (root / relative).resolve()
            if root.resolve() in candidate.parents and candidate.is_file():
                return candidate
        return None

    def do_GET(self):
        self.note_request()
        found = self.find_file(self.path)
        if found is None:
            self.send_body(404, b"not found")
            return
        content_type = mimetypes.guess_type(found.name)[0] or "application/octet-stream"
        if content_type.startswith("text/") or content_type == "application/javascript":
            content_type += "; charset=utf-8"
        headers = []
        extra = found.with_name(found.name + ".headers")
        if extra.is_file():
            for line in extra.read_text(encoding="utf-8").splitlines():
                name, _, value = line.partition(":")
                if name.strip():
                    headers.append((name.strip(), value.strip()))
        self.send_body(200, found.read_bytes(), content_type, headers)

    do_HEAD = do_GET

    def do_POST(self):
        self.note_request()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path.split("?", 1)[0] != "/report":
            self.send_body(404, b"not found")
            return
        try:
            report = json.loads(body.decode("utf-8"))
        except ValueError:
            self.send_body(400, b"not JSON")
            return
        with self.server.log_lock:
            with open(self.server.test_dir / "reports.jsonl", "a", encoding="utf-8") as reports:
                reports.write(json.dumps(report, ensure_ascii=False, separators=(",", ":")) + "\n")
        self.send_body(204, b"")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--test-dir", type=Path, required=True)
    parser.add_argument("--default-pages", type=Path, required=True)
    parser.add_argument("--home", type=Path, required=True)
    arguments = parser.parse_args()

    ca_cert, cert, key = make_certificates(arguments.test_dir / "tls")
    trust_authority(arguments.home, ca_cert)

    server = Server(("127.0.0.1", arguments.port), Handler)
    server.test_dir = arguments.test_dir
    server.default_pages = arguments.default_pages
    server.log_lock = threading.Lock()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except subprocess.CalledProcessError as error:
        sys.stderr.write(f"{error.cmd[0]} failed: {error.stderr.decode(errors='replace')}\n")
        sys.exit(1)
