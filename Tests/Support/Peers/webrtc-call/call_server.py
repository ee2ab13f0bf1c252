#!/usr/bin/env python3
"""The signalling of a two-page WebRTC call on 127.0.0.1, and a record of what the pages did.

Serves call.html, relays one offer and one answer, and appends every event of the pages
(connected, muted, unmuted, left, the chat box's text) as one JSON line to the record file.
The port it listens on is written to --port-file once it listens.
"""

import argparse
import http.server
import json
import os
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Call:
    def __init__(self, record):
        self.lock = threading.Lock()
        self.offer = None
        self.answer = None
        self.record = record

    def note(self, entry):
        entry = dict(entry)
        entry["at"] = time.time()
        line = json.dumps(entry, ensure_ascii=False)
        with self.lock:
            with open(self.record, "a", encoding="utf-8") as out:
                out.write(line + "\n")
                out.flush()


def handler_for(call):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, status, body=b"", kind="application/json"):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path in ("/", "/call.html"):
                with open(os.path.join(HERE, "call.html"), "rb") as page:
                    self.reply(200, page.read(), "text/html; charset=utf-8")
            elif path in ("/offer", "/answer"):
                with call.lock:
                    held = call.offer if path == "/offer" else call.answer
                if held is None:
                    self.reply(204)
                else:
                    self.reply(200, held)
            else:
                self.reply(404)

        def do_POST(self):
            path = self.path.split("?", 1)[0]
            size = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(size)
            try:
                value = json.loads(body or b"null")
            except ValueError:
                self.reply(400)
                return
            if path == "/offer":
                with call.lock:
                    call.offer = body
                call.note({"event": "offer"})
            elif path == "/answer":
                with call.lock:
                    call.answer = body
                call.note({"event": "answer"})
            elif path == "/event" and isinstance(value, dict):
                call.note(value)
            elif path == "/chat" and isinstance(value, dict):
                call.note({"event": "chat", "text": str(value.get("text", ""))})
            else:
                self.reply(404)
                return
            self.reply(204)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    arguments = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(Call(arguments.record)))
    temporary = arguments.port_file + ".part"
    with open(temporary, "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(temporary, arguments.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
