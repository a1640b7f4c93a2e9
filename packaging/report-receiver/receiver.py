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

A feedback's attachments (the program's log, a crash report) follow their
report, each as a request of its own:

    POST /report.php?id=<the report's id>&attachment=<file name>
    Content-Type: application/octet-stream

The file goes to OUT.files/<id>/<file name> (once: a repeat is dropped) and
a JSON line {"id", "attachment", "bytes", "sha256", "received"} to OUT.
"""
import argparse
import datetime
import hashlib
import http.server
import json
import os
import re
import ssl
import threading
import urllib.parse

ACTIONS = {"open", "feedback"}
MAX_BODY = 256 * 1024
# The program's log (3 x 256 KiB) or a small dump (4 MiB) at most.
MAX_ATTACHMENT = 4 * 1024 * 1024
REPORT_ID = re.compile(r"^[0-9a-f]{16,64}$")
FILE_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$")


class Store:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.ids = set()
        self.files = path + ".files"
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                for line in f:
                    try:
                        entry = json.loads(line)
                        if "attachment" not in entry:
                            self.ids.add(entry["id"])
                    except (ValueError, KeyError):
                        pass

    def add(self, report):
        """True when the report is new."""
        with self.lock:
            if report["id"] in self.ids:
                return False
            self.ids.add(report["id"])
            self.append(report)
            return True

    def append(self, entry):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def attach(self, report_id, name, data):
        """True when the attachment is new."""
        with self.lock:
            folder = os.path.join(self.files, report_id)
            target = os.path.join(folder, name)
            if os.path.exists(target):
                return False
            os.makedirs(folder, exist_ok=True)
            with open(target + ".part", "wb") as f:
                f.write(data)
            os.replace(target + ".part", target)
            self.append({"id": report_id, "attachment": name, "bytes": len(data),
                         "sha256": hashlib.sha256(data).hexdigest(),
                         "received": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")})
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
            url = urllib.parse.urlsplit(self.path)
            if url.path != "/report.php":
                return self.answer(404, "not found")
            try:
                length = int(self.headers.get("Content-Length", ""))
            except ValueError:
                return self.answer(411, "length required")
            query = urllib.parse.parse_qs(url.query)
            if "attachment" in query:
                return self.take_attachment(query, length)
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

        def take_attachment(self, query, length):
            report_id = query.get("id", [""])[0]
            name = query["attachment"][0]
            if not REPORT_ID.match(report_id) or not FILE_NAME.match(name):
                return self.answer(400, "not an attachment")
            if length < 0 or length > MAX_ATTACHMENT:
                return self.answer(413, "too large")
            data = self.rfile.read(length)
            if len(data) != length:
                return self.answer(400, "cut short")
            new = store.attach(report_id, name, data)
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
