"""The server's log: every request, one JSON object a line, appended as each is answered."""
import json
import threading


class RequestLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def note(self, entry):
        if self.path:
            with self.lock, open(self.path, "a") as file:
                file.write(json.dumps(entry) + "\n")
