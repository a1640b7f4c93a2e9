#!/usr/bin/env python3
"""A minimal receiver of Tikora's usage reports and feedback.

Orbstatistics.exe posts each report to <update server>/report.php as a
form (id, action, ver, time, data; UTF-8). This server takes them, drops
one it already has (same id: a report resent because its answer was lost),
and appends each new one to a file as one JSON line. Put it behind the
update server's address (a reverse proxy for /report.php), or run it with
--cert and --key to speak HTTPS itself.

    python3 receiver.py --port 8443 --out reports.jsonl [--bind 127.0.0.1]
                        [--cert server.pem --key server.key] [--port-file F]

--port 0 takes a free port and writes it to --port-file (for tests).
"""
import argparse
import datetime
import http.server
import json
import os
import ssl
import threading
import urllib.parse

ACTIONS = {"open", "feedback"}
MAX_BODY = 256 * 1024


class Store:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.ids = set()
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                for line in f:
                    try:
                        self.ids.add(json.loads(line)["id"])
                    except (ValueError, KeyError):
                        pass

    def add(self, report):
        """True when the report is new."""
        with self.lock:
            if report["id"] in self.ids:
                return False
            self.ids.add(report["id"])
            with open(self.path, "a", encoding="utf-8") as f:
                f.write(json.dumps(report, ensure_ascii=False) + "\n")
            return True


def handler_for(store):
    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self, status, text):
            body = text.encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            if urllib.parse.urlsplit(self.path).path != "/report.php":
                return self.answer(404, "not found")
            try:
                length = int(self.headers.get("Content-Length", ""))
            except ValueError:
                return self.answer(411, "length required")
            if length < 0 or length > MAX_BODY:
                return self.answer(413, "too large")
            raw = self.rfile.read(length).decode("ascii", "replace")
            fields = urllib.parse.parse_qs(raw, keep_blank_values=True, encoding="utf-8", errors="replace")
            report = {k: fields.get(k, [""])[0] for k in ("id", "action", "ver", "time", "data")}
            if not report["id"] or report["action"] not in ACTIONS:
                return self.answer(400, "not a report")
            report["received"] = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
            new = store.add(report)
            self.answer(200, "ok" if new else "ok (already received)")

        def do_GET(self):
            self.answer(404 if urllib.parse.urlsplit(self.path).path != "/report.php" else 405, "post a report")

        def log_message(self, fmt, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--out", required=True, help="the reports, one JSON line each")
    parser.add_argument("--cert", help="PEM certificate chain: serve HTTPS")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--port-file", help="write the port listened on here")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler_for(Store(args.out)))
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    if args.port_file:
        with open(args.port_file + ".part", "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(args.port_file + ".part", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
