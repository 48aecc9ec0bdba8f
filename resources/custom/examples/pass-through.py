# The picture wired to the port "cam", unchanged.
import kvn

kvn.port("cam", kind="video")


def process(frame):
    src = frame.inputs.get("cam")
    if frame.out is None or src is None:
        return False
    frame.out[:] = src
    return True
