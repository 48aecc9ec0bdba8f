# A grey level that follows a slider, with a button that flashes white.
import kvn

kvn.control("level", type="slider", min=0, max=1, default=0.5)
kvn.control("flash", type="button")


def process(frame):
    if frame.out is None:
        return False
    v = 255 if "flash" in frame.events else int(float(frame.values.get("level", 0.5)) * 255)
    frame.out[:, :] = (v, v, v, 255)
    return True
