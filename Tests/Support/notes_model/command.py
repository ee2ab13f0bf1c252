"""The command line of notes-model-server: serve a model, or start or stop the tests' server."""
import argparse
import os
import signal
import sys

from . import fixture


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--model", help="the folder of the model's files")
    parser.add_argument("--start", help="start a server in the background with its files in this folder")
    parser.add_argument("--stop", help="stop the server started with its files in this folder")
    parser.add_argument("--repo", help="with --start: the model's name on the hub")
    parser.add_argument("--models", help="with --start: the folder models are fetched into")
    parser.add_argument("--wait", type=float, default=600, help="with --start: seconds to wait for it to listen")
    parser.add_argument("--name", help="the model id /v1/models lists (the folder's name by default)")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ready-file", help="where the address is written once the server listens")
    parser.add_argument("--log", help="the JSON-lines log of every request")
    # As many threads as the processors it may run on (up to four): the tests that ask it wait while
    # it writes, and on two cores a second thread cuts its time by a quarter. Its waiting threads
    # sleep rather than spin (see main), so a core that something else needs is not taken from it.
    parser.add_argument("--threads", type=int, default=min(4, len(os.sched_getaffinity(0))),
                        help="PyTorch's threads")
    return parser.parse_args()


def main(command):
    """`command` is the path of the notes-model-server script, which --start runs in the background."""
    arguments = parse_arguments()
    if arguments.start:
        if not arguments.repo or not arguments.models:
            sys.exit("--start needs --repo and --models")
        return fixture.start(command, arguments.start, arguments.repo, arguments.models, arguments.wait)
    if arguments.stop:
        return fixture.stop(arguments.stop)
    if not arguments.model:
        sys.exit("--model, --start or --stop is needed")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    # OpenMP's threads spin for a while at the end of each parallel step by default: for a model
    # that reads its weights token by token that burns a third more processor time, taken from the
    # tests beside it. Read when PyTorch loads, so set before.
    os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")
    from .model import Model
    from .server import serve

    model = Model(arguments.model, arguments.threads)
    name = arguments.name or os.path.basename(os.path.normpath(arguments.model))
    return serve(model, name, arguments.port, arguments.ready_file, arguments.log)
