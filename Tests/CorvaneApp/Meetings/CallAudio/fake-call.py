#!/usr/bin/python3
# A call application of the tests: one window with the person's mute button, whose name says what a
# click will do. Prints "shown" once the window is mapped, and "muted"/"unmuted" at each click.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="FakeCall")
window.set_default_size(320, 200)
button = Gtk.Button(label="Mute myself" if len(sys.argv) < 2 else sys.argv[1])


def clicked(_):
    muted = button.get_label() == "Mute myself"
    button.set_label("Unmute myself" if muted else "Mute myself")
    print("muted" if muted else "unmuted", flush=True)


def shown(_):
    print("shown", flush=True)


button.connect("clicked", clicked)
window.add(button)
window.connect("map-event", lambda *_: shown(None))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
