#!/usr/bin/env python3
"""A loopback stand-in for the model APIs the agents talk to.

It serves Anthropic's Messages API (/v1/messages) and OpenAI's Responses API (/v1/responses) in
their streaming forms (server-sent events). A turn that offers a shell tool gets a scripted answer:
the model asks to run one command, and once the tool's result comes back it ends the turn with a
short text (or asks again, `--calls` times in all). Requests without such a tool (titles, topic
checks) get a plain short text. It also serves a local model server's OpenAI-compatible
/v1/models (the models given with --models) and a plain /v1/chat/completions, whose answer is the
text of the --chat-answer file as it stands at each request ("__hold__" holds the request without an
answer; "__stream__ gap=S stall=K|TEXT" streams TEXT word by word as server-sent events, S seconds
apart, and with stall=K stops sending after K words and holds the request). Every request is appended to the record, one JSON object a line, so tests read what the
program really sent rather than what it printed.
"""
import argparse
import http.server
import json
import os
import re
import sys
import threading
import time

SHELL_TOOLS = ("Bash", "shell", "shell_command", "exec_command", "local_shell")


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True, help="where the chosen port is written once listening")
    parser.add_argument("--record", required=True, help="the JSON-lines record of every request")
    parser.add_argument("--command", default="true", help="the shell command the model asks to run")
    parser.add_argument("--calls", type=int, default=1, help="how many times a turn asks for the command")
    parser.add_argument("--models", default="", help="comma-separated model ids that /v1/models lists")
    parser.add_argument("--chat-answer", help="the file whose text /v1/chat/completions answers with")
    return parser.parse_args()


def sse(events):
    return "".join(f"event: {name}\ndata: {json.dumps(data)}\n\n" for name, data in events).encode()


class Script:
    def __init__(self, command, calls):
        self.command = command
        self.calls = calls
        self.lock = threading.Lock()
        self.serial = 0
        self.parts = 0

    def next_id(self):
        with self.lock:
            self.serial += 1
            return self.serial


# --- Anthropic Messages


def anthropic_tool_results(body):
    count = 0
    for message in body.get("messages", []):
        content = message.get("content")
        if message.get("role") == "user" and isinstance(content, list):
            count += sum(1 for block in content if isinstance(block, dict) and block.get("type") == "tool_result")
    return count


def anthropic_answer(script, body):
    tools = [tool.get("name") for tool in body.get("tools", []) if isinstance(tool, dict)]
    serial = script.next_id()
    if "Bash" in tools and anthropic_tool_results(body) < script.calls:
        block = {"type": "tool_use", "id": f"toolu_mock{serial:04d}", "name": "Bash", "input": {}}
        delta = {"type": "input_json_delta",
                 "partial_json": json.dumps({"command": script.command, "description": "Run the scripted command"})}
        stop = "tool_use"
        whole = dict(block, input={"command": script.command, "description": "Run the scripted command"})
    else:
        block = {"type": "text", "text": ""}
        delta = {"type": "text_delta", "text": "Done."}
        stop = "end_turn"
        whole = {"type": "text", "text": "Done."}
    message = {"id": f"msg_mock{serial:04d}", "type": "message", "role": "assistant",
               "model": body.get("model", "mock"), "content": [], "stop_reason": None, "stop_sequence": None,
               "usage": {"input_tokens": 10, "output_tokens": 1, "cache_creation_input_tokens": 0,
                         "cache_read_input_tokens": 0}}
    if not body.get("stream"):
        return "application/json", json.dumps(dict(message, content=[whole], stop_reason=stop)).encode()
    return "text/event-stream", sse([
        ("message_start", {"type": "message_start", "message": message}),
        ("content_block_start", {"type": "content_block_start", "index": 0, "content_block": block}),
        ("content_block_delta", {"type": "content_block_delta", "index": 0, "delta": delta}),
        ("content_block_stop", {"type": "content_block_stop", "index": 0}),
        ("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                           "usage": {"output_tokens": 5}}),
        ("message_stop", {"type": "message_stop"}),
    ])


# --- OpenAI Responses


def responses_tool_results(body):
    items = body.get("input", [])
    if not isinstance(items, list):
        return 0
    return sum(1 for item in items if isinstance(item, dict) and item.get("type", "").endswith("_call_output"))


def responses_answer(script, body):
    tools = {}
    for tool in body.get("tools", []):
        if isinstance(tool, dict):
            tools[tool.get("name") or tool.get("type")] = tool
    serial = script.next_id()
    shell = next((name for name in SHELL_TOOLS if name in tools), None)
    if shell and responses_tool_results(body) < script.calls:
        if shell == "exec_command":
            arguments = {"cmd": script.command}
        elif shell == "shell_command":
            arguments = {"command": script.command}
        else:
            arguments = {"command": ["bash", "-lc", script.command]}
        item = {"type": "function_call", "id": f"fc_mock{serial:04d}", "call_id": f"call_mock{serial:04d}",
                "name": shell, "arguments": json.dumps(arguments)}
    else:
        item = {"type": "message", "id": f"msg_mock{serial:04d}", "role": "assistant", "status": "completed",
                "content": [{"type": "output_text", "text": "Done.", "annotations": []}]}
    response = {"id": f"resp_mock{serial:04d}", "object": "response", "status": "in_progress",
                "model": body.get("model", "mock"), "output": []}
    usage = {"input_tokens": 10, "input_tokens_details": {"cached_tokens": 0}, "output_tokens": 5,
             "output_tokens_details": {"reasoning_tokens": 0}, "total_tokens": 15}
    return "text/event-stream", sse([
        ("response.created", {"type": "response.created", "response": response}),
        ("response.output_item.added", {"type": "response.output_item.added", "output_index": 0, "item": item}),
        ("response.output_item.done", {"type": "response.output_item.done", "output_index": 0, "item": item}),
        ("response.completed", {"type": "response.completed",
                                "response": dict(response, status="completed", output=[item], usage=usage)}),
    ])


# --- A local model server's chat completions

HOLD = "__hold__"
# "__notes__" answers as the call notes writer's model would, by the kind of instructions: a part's
# facts citing the turns its prompt shows, "A" to every check, a wrap-up. Flags after it:
# "context=N" refuses a part prompt longer than N characters as too large for the context,
# "garbage=K" answers the K-th part request with text that is no record, "loading" answers 503.
NOTES = "__notes__"
SUBJECTS = ("plumber", "invoice", "ceramic", "lighting", "schedule", "supplier", "painting", "delivery")


STREAM = "__stream__"


def stream_events(script, flags, text):
    """The pieces of a streamed chat answer as a server sends them, each an event of its own."""
    serial = script.next_id()
    words = re.findall(r"\S+\s*", text)
    pieces = [{"role": "assistant"}] + [{"content": word} for word in words]
    stall = int(flags["stall"]) if "stall" in flags else None
    for index, delta in enumerate(pieces):
        if stall is not None and index > stall:
            return
        yield ("data: " + json.dumps({"id": f"chatcmpl-mock{serial:04d}", "object": "chat.completion.chunk",
                                      "model": "mock", "choices": [{"index": 0, "delta": delta,
                                                                    "finish_reason": None}]}) + "\n\n").encode()
    yield ("data: " + json.dumps({"id": f"chatcmpl-mock{serial:04d}", "object": "chat.completion.chunk",
                                  "model": "mock", "choices": [{"index": 0, "delta": {},
                                                                "finish_reason": "stop"}]}) + "\n\n").encode()
    yield b"data: [DONE]\n\n"


def completion(script, text):
    serial = script.next_id()
    return json.dumps({"id": f"chatcmpl-mock{serial:04d}", "object": "chat.completion", "model": "mock",
                       "choices": [{"index": 0, "message": {"role": "assistant", "content": text},
                                    "finish_reason": "stop"}],
                       "usage": {"prompt_tokens": 10, "completion_tokens": 5, "total_tokens": 15}}).encode()


def subject(turn, shift):
    number = int(turn[1:])
    return f"{SUBJECTS[(number + shift) % 8]} {SUBJECTS[(number + shift + 3) % 8]}"


def notes_answer(script, flags, body):
    messages = body.get("messages") or []
    system = messages[0].get("content", "") if messages else ""
    user = messages[-1].get("content", "") if messages else ""
    if "loading" in flags:
        return 503, json.dumps({"error": {"code": 503, "message": "Loading model"}}).encode()
    if system.startswith("You take notes from part"):
        with script.lock:
            script.parts += 1
            part = script.parts
        if "context" in flags and len(user) > int(flags["context"]):
            return 400, json.dumps({"error": {"code": 400, "type": "exceed_context_size_error",
                                              "message": "the request exceeds the available context size"}}).encode()
        if flags.get("garbage") == str(part):
            return 200, completion(script, "Sure! Here are your notes: tiles, plumber.")
        turns = re.findall(r"\n\[(S\d+) ", user)
        facts = {"decisions": [], "questions": [],
                 "todos": [{"task": f"Handle the {subject(turns[0], 0)}", "owner": "", "due": "",
                            "sources": [turns[0]]}] if turns else [],
                 "topics": [{"text": f"Discussion of {subject(turns[-1], 5)}", "sources": [turns[-1]]}]
                 if turns else []}
        return 200, completion(script, json.dumps(facts))
    if system.startswith("You write the summary"):
        return 200, completion(script, json.dumps({
            "purpose": "The call was for planning the kitchen.", "outcome": "Tasks were shared out.",
            "title": "Kitchen planning", "keyPoints": [{"text": "The kitchen plan moved on", "sources": ["F2"]}]}))
    return 200, completion(script, "A")


def chat_answer(script, answer_file, body):
    text = ""
    if answer_file and os.path.exists(answer_file):
        with open(answer_file, encoding="utf-8") as source:
            text = source.read()
    if text == HOLD:
        return None
    if text.startswith(STREAM) and body.get("stream"):
        head, _, said = text[len(STREAM):].partition("|")
        flags = dict((word.split("=", 1) + [""])[:2] for word in head.split())
        return "stream", flags, stream_events(script, flags, said)
    if text.startswith(NOTES):
        flags = dict((word.split("=", 1) + [""])[:2] for word in text[len(NOTES):].split())
        return notes_answer(script, flags, body)
    return 200, completion(script, text)


def make_handler(script, record, models, answer_file):
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *arguments):
            pass

        def note(self, body):
            with lock, open(record, "a", encoding="utf-8") as out:
                out.write(json.dumps({"method": self.command, "path": self.path, "body": body}) + "\n")

        def reply(self, status, kind, payload):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)

        def stream(self, flags, events):
            # Headers at once, then each event as it is made; the end of the stream closes it.
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            self.close_connection = True
            gap = float(flags.get("gap") or 0)
            for index, event in enumerate(events):
                if index and gap:
                    time.sleep(gap)
                self.wfile.write(event)
                self.wfile.flush()
            if "stall" in flags:
                time.sleep(600)

        def do_GET(self):
            self.note(None)
            path = self.path.split("?")[0]
            if path.endswith("/models"):
                listed = [{"id": model, "object": "model", "owned_by": "mock"} for model in models]
                self.reply(200, "application/json", json.dumps({"data": listed, "object": "list"}).encode())
            else:
                self.reply(404, "application/json", b'{"error":{"type":"not_found","message":"not here"}}')

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            try:
                body = json.loads(raw) if raw else {}
            except ValueError:
                body = {"unreadable": raw.decode("utf-8", "replace")}
            self.note(body)
            path = self.path.split("?")[0]
            if path.endswith("/messages/count_tokens"):
                self.reply(200, "application/json", b'{"input_tokens":10}')
            elif path.endswith("/messages"):
                self.reply(200, *anthropic_answer(script, body))
            elif path.endswith("/responses"):
                self.reply(200, *responses_answer(script, body))
            elif path.endswith("/chat/completions"):
                answer = chat_answer(script, answer_file, body)
                if answer is None:
                    # Held: the client gives up first, or the test stops the stub.
                    time.sleep(600)
                    return
                if answer[0] == "stream":
                    return self.stream(answer[1], answer[2])
                self.reply(answer[0], "application/json", answer[1])
            else:
                self.reply(404, "application/json", b'{"error":{"type":"not_found","message":"not here"}}')

    return Handler


def main():
    arguments = parse_arguments()
    script = Script(arguments.command, arguments.calls)
    models = [model for model in arguments.models.split(",") if model]
    handler = make_handler(script, arguments.record, models, arguments.chat_answer)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    temporary = arguments.port_file + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(str(server.server_address[1]))
    os.rename(temporary, arguments.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
