#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the online notes service.

Usage: notes_stub.py CERT KEY RECORD [ANSWER]
Listens on 127.0.0.1 on a free port and writes the port, one line, to descriptor 3. Every request is
appended to RECORD as one JSON line (path, content type, cookie, body). The path picks the answer:
/fail 500, /token 401, /big 413, /moved 307 to /target, anything else 200 with notes (the JSON
object in the file ANSWER when given, else a one-line summary) written by "stub-model".
"""
import http.server
import json
import os
import ssl
import sys

cert, key, record = sys.argv[1:4]
answer = None
if len(sys.argv) > 4:
    with open(sys.argv[4], encoding='utf-8') as given:
        answer = json.load(given)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length).decode('utf-8', 'replace')
        with open(record, 'a', encoding='utf-8') as out:
            out.write(json.dumps({'path': self.path, 'type': self.headers.get('Content-Type'),
                                  'cookie': self.headers.get('Cookie'), 'body': body}) + '\n')
        if self.path == '/fail':
            return self.reply(500, b'{"error":"down"}')
        if self.path == '/token':
            return self.reply(401, b'{"error":"token"}')
        if self.path == '/big':
            return self.reply(413, b'{"error":"too large"}')
        if self.path == '/moved':
            self.send_response(307)
            self.send_header('Location', '/target')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return None
        notes = answer if answer is not None else {'summary': 'We met.'}
        return self.reply(200, json.dumps({'model': 'stub-model', 'notes': notes}).encode())

    def reply(self, status, body):
        self.send_response(status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
os.write(3, f'{server.server_address[1]}\n'.encode())
server.serve_forever()
