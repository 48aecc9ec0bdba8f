#!/bin/bash
# Judges sdi_teletext.js after the run with libzvbi's teletext decoder
# through FFmpeg: the output's SDPs, their teletext packets wrapped into a
# DVB teletext transport stream (EN 300 472: bit-reversed data units in
# private stream PES packets, page 888 in the PMT's teletext descriptor),
# read back as the subtitle text the script sent.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
python3 - "$FFMPEG" <<'PY'
import json, subprocess, sys

ffmpeg = sys.argv[1]
failures = []
PAGE = 888
HAM84 = [0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F, 0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA]
TELETEXT_PID, PCR_PID, PMT_PID = 0x100, 0x101, 0x1000

def logged(tag):
    for line in open("output.txt", encoding="utf-8", errors="replace"):
        if line.startswith("[log] " + tag + " "):
            return json.loads(line[len("[log] " + tag + " "):])
    failures.append("no [log] " + tag + " line")
    return []

def crc32(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc

def reverse(b):
    return int("{:08b}".format(b)[::-1], 2)

def sdp_packets(hex_text):
    # OP-47: five structure descriptors at 4..8, the 45-byte packets from 9.
    data = bytes.fromhex(hex_text)
    out, at = [], 9
    for d in data[4:9]:
        if d:
            out.append(data[at:at + 45])
            at += 45
    return out

def ts_packets(pid, payload, counter):
    out = []
    for i in range(0, len(payload), 184):
        chunk = payload[i:i + 184]
        chunk += b"\xff" * (184 - len(chunk))
        out.append(bytes([0x47, (0x40 if i == 0 else 0) | pid >> 8, pid & 0xFF, 0x10 | counter[0] & 0x0F]) + chunk)
        counter[0] += 1
    return out

def pcr_packet(pcr):
    # FFmpeg takes teletext timing against the clock reference.
    field = bytes([0x10]) + (pcr << 15 | 0x7E00).to_bytes(6, "big")
    field += b"\xff" * (183 - len(field))
    return bytes([0x47, PCR_PID >> 8, PCR_PID & 0xFF, 0x20, 183]) + field

def section(table_id, body):
    s = bytes([table_id]) + (0xB000 | (len(body) + 9)).to_bytes(2, "big") + b"\x00\x01\xc1\x00\x00" + body
    return b"\x00" + s + crc32(s).to_bytes(4, "big")

def pes(packets, pts):
    # Header data of 36 bytes (PTS and stuffing), then data_identifier 0x10
    # and data units of 46 bytes: with stuffing units the PES fills whole
    # transport packets, as EN 300 472 asks.
    stamp = bytes([0x21 | (pts >> 29) & 0x0E, (pts >> 22) & 0xFF, 0x01 | (pts >> 14) & 0xFE, (pts >> 7) & 0xFF,
                   0x01 | (pts << 1) & 0xFE])
    units = b""
    for i, t in enumerate(packets):
        units += bytes([0x03, 0x2C, 0xE0 | (7 + i)]) + bytes(reverse(b) for b in t[2:45])
    count = len(packets)
    while count % 4 != 3:
        units += b"\xff\x2c" + b"\xff" * 44
        count += 1
    body = b"\x84\x80\x24" + stamp + b"\xff" * 31 + b"\x10" + units
    return b"\x00\x00\x01\xbd" + len(body).to_bytes(2, "big") + body

def write_ts(path, sdps):
    descriptor = b"\x56\x05eng" + bytes([0x02 << 3 | (PAGE // 100) % 8, (PAGE // 10 % 10) << 4 | PAGE % 10])
    pmt = (0xE000 | PCR_PID).to_bytes(2, "big") + b"\xf0\x00\x06" + (0xE000 | TELETEXT_PID).to_bytes(2, "big") + \
        (0xF000 | len(descriptor)).to_bytes(2, "big") + descriptor
    out = ts_packets(0, section(0x00, b"\x00\x01" + (0xE000 | PMT_PID).to_bytes(2, "big")), [0])
    out += ts_packets(PMT_PID, section(0x02, pmt), [0])
    counter, header = [0], None
    for frame, hex_text in enumerate(sdps):
        if hex_text:
            packets = sdp_packets(hex_text)
            header = header or next((p for p in packets if p[4] == HAM84[0] and p[3] == HAM84[0]), None)
            out.append(pcr_packet(90000 + 3600 * frame))
            out += ts_packets(TELETEXT_PID, pes(packets, 90000 + 3600 * frame), counter)
    if header is None:
        failures.append(path + ": no page header among the packets")
        return
    # libzvbi closes a page only at the next header: that of page 889 ends the last one.
    closing = bytearray(header)
    closing[5] = HAM84[(PAGE + 1) % 10]
    out.append(pcr_packet(90000 + 3600 * len(sdps)))
    out += ts_packets(TELETEXT_PID, pes([bytes(closing)], 90000 + 3600 * len(sdps)), counter)
    with open(path, "wb") as f:
        f.write(b"".join(out))

def subtitle_texts(path):
    run = subprocess.run([ffmpeg, "-nostdin", "-v", "error", "-txt_format", "text", "-txt_page", str(PAGE), "-i", path,
                          "-f", "srt", "-"], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append("%s: ffmpeg failed: %s" % (path, run.stderr.strip()))
        return []
    texts = []
    for block in run.stdout.replace("\r", "").strip().split("\n\n"):
        lines = [l.strip() for l in block.split("\n")[2:] if l.strip()]  # number, times, text
        if lines:
            texts.append("\n".join(lines))
    return texts

for name, text in (("cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440"), ("latin", "Hello Kavren")):
    write_ts(name + ".ts", logged("sdi-sdps-" + name))
    got = subtitle_texts(name + ".ts")
    if not got or any(t != text for t in got):
        failures.append("%s: libzvbi reads the page as %r, not %r" % (name, got, text))

for f in failures:
    print("sdi_teletext:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
