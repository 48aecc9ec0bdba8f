"""What a Kavren custom input's script imports.

A script declares its ports and controls at load time:

    import kvn
    kvn.control("level", type="slider", min=0, max=1, default=0.5)
    kvn.port("cam", kind="video")

(or kvn.knob("level", min=0, max=1), kvn.video_in("cam") and the other
shorthands below) and defines process(frame), called once per frame.
frame.values (also frame.ctl) holds the controls' values, frame.events the
buttons pressed since the last frame, frame.out the result picture
(height x width x 4 bytes, RGBA, straight alpha) as a numpy array when the
program gave one, frame.inputs (also frame.video) the pictures of the video
ports that have one this frame. Return True (or set frame.picture) to
deliver the picture; frame.set(name, value) changes a control. Sound:
frame.sounds (also frame.audio) holds frame.samples stereo float frames per
audio port (48 kHz), frame.sound_out the block to fill; set frame.sound to
True to deliver it.
"""

_ports = []
_controls = []


def port(name, kind="video", label=None):
    _ports.append({"name": str(name), "kind": kind, "label": label or str(name)})


def control(name, type="slider", **fields):
    declaration = {"name": str(name), "type": type}
    declaration.update(fields)
    _controls.append(declaration)


def video_in(name, label=None):
    port(name, "video", label)


def audio_in(name, label=None):
    port(name, "audio", label)


def _shorthand(kind):
    return lambda name, **fields: control(name, type=kind, **fields)


knob, slider, number, toggle, button, text, choice, color, xy = (
    _shorthand(k) for k in ("knob", "slider", "number", "toggle", "button", "text", "choice", "color", "xy"))


class Frame:
    def __init__(self, n, time, values, events, live, preview, out, inputs, width, height):
        self.n = n
        self.time = time
        self.values = values
        self.ctl = values  # the name the Custom Controls editor's help uses
        self.events = events
        self.live = live
        self.preview = preview
        self.out = out
        self.inputs = inputs
        self.video = inputs
        self.width = width
        self.height = height
        self.picture = False
        self.premultiplied = False
        self.samples = 0
        self.sounds = {}
        self.audio = self.sounds
        self.sound_out = None
        self.sound = False
        self.changes = {}

    def set(self, name, value):
        self.changes[str(name)] = value


def _reset():
    del _ports[:]
    del _controls[:]
