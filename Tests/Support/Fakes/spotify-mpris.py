"""A stand-in for Spotify's Linux client on the session bus: its MPRIS name and object, paused on
one track. Loaded with `python3 -m dbusmock --session --template <this file>`; the parameters
(`--parameters '{"CanSeek": false}'`) may turn seeking off, give another artwork address, leave the
track id out or let it raise itself.
Calls made to it are written to the log given with `-l`."""

import dbus

BUS_NAME = 'org.mpris.MediaPlayer2.spotify'
MAIN_OBJ = '/org/mpris/MediaPlayer2'
MAIN_IFACE = 'org.mpris.MediaPlayer2.Player'
SYSTEM_BUS = False

ROOT_IFACE = 'org.mpris.MediaPlayer2'


def load(mock, parameters):
    status = parameters.get('PlaybackStatus', 'Paused')
    metadata = {
        'mpris:trackid': dbus.ObjectPath('/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC'),
        'xesam:title': 'Never Heard',
        'xesam:artist': dbus.Array(['The Stand-ins'], signature='s'),
        'mpris:length': dbus.Int64(parameters.get('Length', 215000000)),
        'mpris:artUrl': parameters.get('ArtUrl', 'https://i.scdn.co/image/ab67616d0000b273'),
    }
    if parameters.get('NoTrackId', False):
        del metadata['mpris:trackid']
    mock.AddProperties(ROOT_IFACE, {
        'Identity': 'Spotify',
        'DesktopEntry': 'spotify',
        'CanRaise': parameters.get('CanRaise', False),
        'CanQuit': True,
        'HasTrackList': False,
    })
    mock.AddProperties(MAIN_IFACE, {
        'PlaybackStatus': status,
        'Metadata': dbus.Dictionary(metadata, signature='sv'),
        'Position': dbus.Int64(12500000),
        'CanSeek': parameters.get('CanSeek', True),
        'CanPlay': True,
        'CanPause': True,
        'CanGoNext': True,
        'CanGoPrevious': True,
        'CanControl': True,
    })
    for method in ('PlayPause', 'Next', 'Previous'):
        mock.AddMethod(MAIN_IFACE, method, '', '', '')
    mock.AddMethod(MAIN_IFACE, 'SetPosition', 'ox', '', '')
    mock.AddMethod(MAIN_IFACE, 'Seek', 'x', '', '')
    mock.AddMethod(ROOT_IFACE, 'Raise', '', '', '')
