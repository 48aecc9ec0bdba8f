# The picture wired to the port "cam" and the sound wired to "sound", unchanged.
import kvn

kvn.port("cam", kind="video")
kvn.port("sound", kind="audio")


def process(frame):
    src = frame.sounds.get("sound")
    if frame.sound_out is not None and src is not None:
        frame.sound_out[:] = src
        frame.sound = True
    cam = frame.inputs.get("cam")
    if frame.out is None or cam is None:
        return False
    frame.out[:] = cam
    return True
