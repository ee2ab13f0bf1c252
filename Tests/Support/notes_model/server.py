"""The HTTP side: what Corvane asks of a local model server (llama.cpp's server, Ollama) on loopback.
GET /v1/models lists the one model; POST /v1/chat/completions answers a chat, whole or, with
"stream": true, as server-sent events, a piece as each token is chosen, as llama.cpp's server
streams it."""
import http.server
import json
import os
import time

from .log import RequestLog


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "notes-model-server"

    def log_message(self, format, *args):
        pass

    def note(self, entry):
        self.server.log.note(entry)

    def send(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def event(self, identity, started, delta, finish):
        chunk = {"id": identity, "object": "chat.completion.chunk", "created": int(started), "model": self.server.name,
                 "choices": [{"index": 0, "delta": delta, "finish_reason": finish}]}
        self.wfile.write(("data: " + json.dumps(chunk) + "\n\n").encode())
        self.wfile.flush()

    def do_GET(self):
        if self.path.rstrip("/") != "/v1/models":
            return self.send(404, {"error": {"message": "not found"}})
        self.note({"at": time.time(), "path": "/v1/models"})
        self.send(200, {"object": "list", "data": [{"id": self.server.name, "object": "model", "owned_by": "tests"}]})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length)
        if self.path.rstrip("/") != "/v1/chat/completions":
            return self.send(404, {"error": {"message": "not found"}})
        try:
            body = json.loads(raw)
            messages = body["messages"]
        except (ValueError, KeyError, TypeError):
            return self.send(400, {"error": {"message": "the request is not a chat"}})
        schema = None
        form = body.get("response_format") or {}
        if form.get("type") == "json_schema":
            schema = (form.get("json_schema") or {}).get("schema")
        elif form.get("type") == "json_object":
            schema = {"type": "object"}
        started = time.time()
        identity = "chatcmpl-%d" % int(started * 1000)
        streamed = bool(body.get("stream"))
        sink = None
        if streamed:
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.event(identity, started, {"role": "assistant"}, None)

            def sink(piece):
                self.event(identity, started, {"content": piece}, None)
        try:
            sampling = None
            if float(body.get("temperature") or 0) > 0:
                sampling = {"temperature": float(body["temperature"]), "top_k": int(body.get("top_k") or 40),
                            "seed": int(body.get("seed") or 0)}
            text, read, produced, finish = self.server.model.answer(
                messages, int(body.get("max_tokens") or 512), schema, sink, sampling)
        except (BrokenPipeError, ConnectionResetError):
            # The client gave up on a streamed answer: the rest is not written.
            self.note({"at": started, "path": "/v1/chat/completions", "messages": messages, "guided": schema is not None,
                       "cut": True, "seconds": round(time.time() - started, 2)})
            return
        took = time.time() - started
        self.note({"at": started, "path": "/v1/chat/completions", "messages": messages, "guided": schema is not None,
                   "answer": text, "prompt_tokens": read, "completion_tokens": produced, "seconds": round(took, 2),
                   "streamed": streamed})
        if streamed:
            self.event(identity, started, {}, finish)
            self.wfile.write(b"data: [DONE]\n\n")
            self.wfile.flush()
            return
        self.send(200, {
            "id": identity,
            "object": "chat.completion",
            "created": int(started),
            "model": self.server.name,
            "choices": [{"index": 0, "message": {"role": "assistant", "content": text}, "finish_reason": finish}],
            "usage": {"prompt_tokens": read, "completion_tokens": produced, "total_tokens": read + produced},
        })


def serve(model, name, port, ready_file, log_path):
    """Answers on 127.0.0.1:`port` (0: one the system picks) until ended; once listening, the
    address is written to the ready file and printed."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.model = model
    server.name = name
    server.log = RequestLog(log_path)
    address = "http://127.0.0.1:%d" % server.server_address[1]
    if ready_file:
        with open(ready_file + ".new", "w") as file:
            file.write(address + "\n")
        os.replace(ready_file + ".new", ready_file)
    print("listening on " + address, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0
