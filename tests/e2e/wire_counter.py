# What reaches given ports on the wire of the run's network namespace: every
# TCP SYN and UDP datagram towards them on any interface (an AF_PACKET
# socket, as root), counted into WORK/<file> as JSON {"syn", "datagrams",
# "probe", "probeSyn"}; a datagram and a SYN sent to the probe port (where
# nothing listens) show that the counter sees what passes. For the peers
# of the page e2e runs (page_doors/lan_peer.py, page_filter.peers.sh).
import json, os, socket, struct, threading, time


class WireCounter:
    def __init__(self, work, name, tcp_ports, udp_ports, probe):
        self.work, self.name, self.probe = work, name, probe
        self.tcp_ports, self.udp_ports = set(tcp_ports), set(udp_ports)
        self.counted = {"syn": 0, "datagrams": 0, "probe": 0, "probeSyn": 0}
        self.lock = threading.Lock()
        threading.Thread(target=self._count, daemon=True).start()

    def _write(self):
        part = os.path.join(self.work, self.name + ".part")
        with open(part, "w") as f:
            json.dump(self.counted, f)
        os.replace(part, os.path.join(self.work, self.name))

    def _count(self):
        s = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(0x0003))
        while True:
            data, address = s.recvfrom(65536)
            if address[1] == 0x0800 and len(data) >= 20:
                header, transport = (data[0] & 0x0F) * 4, data[9]
            elif address[1] == 0x86DD and len(data) >= 40:
                header, transport = 40, data[6]
            else:
                continue
            if len(data) < header + 4:
                continue
            port = struct.unpack("!H", data[header + 2:header + 4])[0]
            syn = transport == 6 and len(data) >= header + 14 and (data[header + 13] & 0x12) == 0x02
            key = None
            if syn:
                key = "syn" if port in self.tcp_ports else "probeSyn" if port == self.probe else None
            elif transport == 17:
                key = "datagrams" if port in self.udp_ports else "probe" if port == self.probe else None
            if key:
                with self.lock:
                    self.counted[key] += 1
                    self._write()

    def prove(self, address):
        """Sends to the probe port until the counter has seen a datagram and a SYN."""
        prober = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        while self.counted["probe"] == 0 or self.counted["probeSyn"] == 0:
            prober.sendto(b"probe", (address, self.probe))
            try:
                socket.create_connection((address, self.probe), timeout=1).close()
            except OSError:
                pass  # nothing listens there: the SYN is what is counted
            time.sleep(0.05)
        prober.close()
