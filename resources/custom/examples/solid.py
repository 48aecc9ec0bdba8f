# A picture of one colour, chosen with a colour control.
import kvn

kvn.control("colour", type="color", default="#2060C0")


def process(frame):
    if frame.out is None:
        return False
    c = frame.values.get("colour", "#2060C0").lstrip("#")
    r, g, b = int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)
    frame.out[:, :] = (r, g, b, 255)
    return True
