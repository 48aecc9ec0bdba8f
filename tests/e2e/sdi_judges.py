# The outside judges of the SDI output data, for the check scripts of the
# sdi_* e2e runs: FFmpeg's MacCaption demuxer and CEA-608 decoder reading
# caption distribution packets, and libzvbi (through FFmpeg) reading OP-47
# subtitle packets wrapped as a DVB teletext transport stream (EN 300 472:
# bit-reversed data units in private stream PES packets, the page in the
# PMT's teletext descriptor).
#   import sdi_judges; sdi_judges.ffmpeg = "...";
#   sdi_judges.caption_cues(cdps, "out.mcc", failures)   -> ["line", ...]
#   sdi_judges.teletext_texts(sdps, "out.ts", 888, failures) -> ["text", ...]
import re
import subprocess

ffmpeg = "ffmpeg"
HAM84 = [0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F, 0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA]
TELETEXT_PID, PCR_PID, PMT_PID = 0x100, 0x101, 0x1000


def cues(path, failures):
    """The caption texts FFmpeg reads from a MacCaption file, a cue each."""
    run = subprocess.run([ffmpeg, "-nostdin", "-v", "error", "-i", path, "-f", "srt", "-"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        failures.append("%s: ffmpeg failed: %s" % (path, run.stderr.strip()))
        return []
    texts = []
    for block in re.split(r"\r?\n\r?\n", run.stdout.strip()):
        lines = block.replace("\r", "").split("\n")[2:]  # number, times, text
        text = re.sub(r"<[^>]*>|\{[^}]*\}", "", "\n".join(lines))
        if text:
            texts.append(text)
    return texts


def without_time_code(cdp):
    """The CDP without its time code section (flag 0x80 of byte 4, 5 bytes
    after the 7-byte header): this FFmpeg's MacCaption demuxer does not skip
    it and reads the cc_data out of step."""
    cdp = bytearray(cdp)
    if len(cdp) < 12 or not cdp[4] & 0x80 or cdp[7] != 0x71:
        return bytes(cdp)
    cdp = cdp[:7] + cdp[12:]
    cdp[2] = len(cdp)
    cdp[4] &= 0x7F
    cdp[-1] = -sum(cdp[:-1]) & 0xFF  # the footer's checksum
    return bytes(cdp)


def caption_cues(cdps, path, failures, rate=30, rate_name="30DF"):
    """Writes the CDPs (hex texts, one a frame) as a MacCaption file and reads it."""
    with open(path, "w") as f:
        f.write("File Format=MacCaption_MCC V1.0\n\nTime Code Rate=%s\n\n" % rate_name)
        for i, hex_text in enumerate(cdps):
            data = without_time_code(bytes.fromhex(hex_text))
            s, frame = divmod(i, rate)
            f.write("%02d:%02d:%02d:%02d\t6101%02X%s\n" % (s // 3600, s // 60 % 60, s % 60, frame, len(data),
                                                           data.hex().upper()))
    return cues(path, failures)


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


def write_ts(path, sdps, page, failures):
    """The SDPs (hex texts, one a frame, empty for a frame without) as a DVB teletext stream."""
    descriptor = b"\x56\x05eng" + bytes([0x02 << 3 | (page // 100) % 8, (page // 10 % 10) << 4 | page % 10])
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
        return False
    # libzvbi closes a page only at the next header: that of the next page ends the last one.
    closing = bytearray(header)
    closing[5] = HAM84[(page + 1) % 10]
    out.append(pcr_packet(90000 + 3600 * len(sdps)))
    out += ts_packets(TELETEXT_PID, pes([bytes(closing)], 90000 + 3600 * len(sdps)), counter)
    with open(path, "wb") as f:
        f.write(b"".join(out))
    return True


def teletext_texts(sdps, path, page, failures):
    """The subtitle texts libzvbi reads from the SDPs' page, one a subtitle."""
    if not write_ts(path, sdps, page, failures):
        return []
    run = subprocess.run([ffmpeg, "-nostdin", "-v", "error", "-txt_format", "text", "-txt_page", str(page), "-i", path,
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
