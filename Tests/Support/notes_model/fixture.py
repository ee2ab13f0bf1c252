"""The tests' fixture: --start fetches the model by name from the hub (once, with fetch-model beside
the command), starts the server in the background with its files in a folder (address, pid,
requests.log, output.log) and returns once it listens; --stop ends it."""
import os
import signal
import subprocess
import sys
import time

MODEL_FILES = ["config.json", "generation_config.json", "model.safetensors", "tokenizer.json",
               "tokenizer_config.json", "special_tokens_map.json"]


def start(command, folder, repo, models, wait):
    """Starts `command` (the server's own script) serving the model `repo`, fetched into
    models/repo; its status is 1, with the reason as the last line, when the server cannot be had."""
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    model = os.path.join(models, repo)
    here = os.path.dirname(command)
    fetched = subprocess.run([sys.executable, os.path.join(here, "fetch-model"), repo, model] + MODEL_FILES,
                             stderr=subprocess.PIPE, text=True)
    if fetched.returncode != 0:
        lines = fetched.stderr.strip().splitlines()
        sys.exit(lines[-1] if lines else "the model could not be fetched")
    address = os.path.join(folder, "address")
    for name in (address, os.path.join(folder, "requests.log")):
        if os.path.exists(name):
            os.remove(name)
    with open(os.path.join(folder, "output.log"), "w") as output:
        server = subprocess.Popen([sys.executable, command, "--model", model,
                                   "--name", os.path.basename(repo), "--ready-file", address,
                                   "--log", os.path.join(folder, "requests.log")],
                                  stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                  start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as file:
        file.write("%d\n" % server.pid)
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if os.path.exists(address):
            print(open(address).read().strip())
            return 0
        if server.poll() is not None:
            with open(os.path.join(folder, "output.log")) as file:
                lines = file.read().strip().splitlines()
            sys.exit("the model server ended at its start: " + (lines[-1] if lines else "without a word"))
        time.sleep(0.2)
    server.kill()
    sys.exit("the model server did not listen within %d s" % wait)


def stop(folder):
    try:
        with open(os.path.join(folder, "pid")) as file:
            pid = int(file.read().strip())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            os.kill(pid, 0)
            time.sleep(0.1)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(folder, "pid"))
    return 0
