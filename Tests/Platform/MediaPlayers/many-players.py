# Many MPRIS players, each on a connection of its own, all paused. Every GetAll a player is asked
# is written to the log as "<interface> <player name>". On SIGUSR1 the third player says its
# playback changed.
import os
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
count, log_path = int(sys.argv[1]), sys.argv[2]
log = open(log_path, "a", buffering=1)


class Player(dbus.service.Object):
    def __init__(self, connection, name):
        super().__init__(connection, PATH)
        self.name = name

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        log.write(interface + " " + self.name + "\n")
        if interface == ROOT:
            return {"Identity": self.name, "CanRaise": False}
        return {"PlaybackStatus": "Paused", "Position": dbus.Int64(0), "CanSeek": False,
                "Metadata": dbus.Dictionary({"xesam:title": self.name}, signature="sv")}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


players = []
for i in range(count):
    connection = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    name = "org.mpris.MediaPlayer2.many%03d" % i
    player = Player(connection, name)
    # Held: a bus name let go of is given up.
    players.append((connection, player, dbus.service.BusName(name, connection)))


def changed(*_):
    players[2][1].PropertiesChanged(PLAYER, {"PlaybackStatus": "Paused"}, [])


signal.signal(signal.SIGUSR1, lambda *_: GLib.idle_add(changed))
log.write("ready\n")
GLib.MainLoop().run()
