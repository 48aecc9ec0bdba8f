# OSC on the wire for the e2e controllers that must send from a chosen
# address of the run's network namespace (python3-liblo binds none):
# messages with string and int arguments, the address and string
# arguments of what comes back, senders bound to an address, and the
# replies heard until a wanted one.
import socket
import time


def padded(data):
    data += b"\0"
    return data + b"\0" * (-len(data) % 4)


def message(address, *args):
    """One OSC message; str arguments are s, int ones i."""
    tags = "," + "".join("s" if isinstance(a, str) else "i" for a in args)
    body = b"".join(padded(a.encode()) if isinstance(a, str) else int(a).to_bytes(4, "big", signed=True)
                    for a in args)
    return padded(address.encode()) + padded(tags.encode()) + body


def strings(packet):
    """The address and string arguments of one OSC message."""
    parts, at = [], 0
    while at < len(packet):
        end = packet.index(b"\0", at)
        parts.append(packet[at:end].decode(errors="replace"))
        at = end + 1 + (-(end + 1) % 4)
    return parts[0], parts[2:] if len(parts) > 1 and parts[1].startswith(",") else []


def sender(address):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((address, 0))
    s.settimeout(0.05)
    return s


def replies(s):
    """What came back to `s` so far."""
    heard = []
    while True:
        try:
            heard.append(strings(s.recv(65536)))
        except socket.timeout:
            return heard


def heard_until(s, packet, target, address, seconds):
    """Sends `packet` to `target` until a reply to `address` comes (the
    program may still be starting); every reply heard, the wanted one last."""
    end, heard = time.time() + seconds, []
    while time.time() < end:
        s.sendto(packet, target)
        for h in replies(s):
            heard.append(h)
            if h[0] == address:
                return heard
    return heard


def reply_to(s, packet, target, address, seconds):
    """The reply to `address`, or None."""
    heard = heard_until(s, packet, target, address, seconds)
    return heard[-1] if heard and heard[-1][0] == address else None
