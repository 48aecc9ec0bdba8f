# The negative of the picture wired to the port "cam".
import kvn

kvn.port("cam", kind="video")
kvn.control("amount", type="slider", min=0, max=1, default=1)


def process(frame):
    src = frame.inputs.get("cam")
    if frame.out is None or src is None:
        return False
    a = float(frame.values.get("amount", 1.0))
    frame.out[:, :, :3] = (src[:, :, :3] * (1 - a) + (255 - src[:, :, :3]) * a).astype("uint8")
    frame.out[:, :, 3] = 255
    return True
