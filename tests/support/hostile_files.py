#!/usr/bin/env python3
"""Small files that once grew to gigabytes in the reader that took them
(the e2e bounded_readers, the fuzz targets' seeds made at run time).

  hostile_files.py entity-package OUT   a GT title package whose document.xml
      declares one entity of 65,000 characters, used 1,000 times in a Text
  hostile_files.py long-text OUT        a GT document whose text is over 64 KB
  hostile_files.py many-elements OUT    a GT document of 16 MB: 4 million
      small elements
  hostile_files.py entity-preset OUT    a vendor preset of 154 KB whose
      inputs' titles use such an entity
  hostile_files.py entity-records OUT   XML records of 80 KB that use it
  hostile_files.py entity-feed OUT      an RSS feed of 80 KB that does
  hostile_files.py deep-records OUT     XML records nested 200 levels deep
      (1 KB), which a path of five "//" steps reached 2.5 billion ways
  hostile_files.py deep-kept OUT        a vendor preset keeping an unknown
      element 20,000 levels deep (140 KB)
  hostile_files.py many-attributes OUT  a vendor preset whose element has
      100,000 attributes (1 MB)
  hostile_files.py wide-csv OUT         15 KB: a first line of 5,000 commas,
      then 5,000 rows
  hostile_files.py distinct-keys OUT [--under a.b.0]  69 KB of JSON: 5,000
      records of distinct keys, placed under that path
  hostile_files.py many-frames OUT [--frames 300]  an animated GIF of a few
      KB: that many frames of 40 ms on a 2000x2000 canvas, each changing
      one pixel, looping for ever (3.5 KB for 150 frames)
  hostile_files.py wide-png OUT [--side 16000] [--colour RRGGBB]  a PNG of
      that side, all black in greyscale (249 KB for 16000x16000) or all of
      that colour
  hostile_files.py wide-svg OUT         an SVG naming 100000x100000
  hostile_files.py svgz-bomb OUT [--size MB]  a gzip-compressed SVG of 64x64
      whose comment inflates to that many megabytes (1 MB for 1024)
  hostile_files.py svg-elements OUT    an SVG of 16 MB: 4 million empty groups
  hostile_files.py svg-fills OUT [--side 4096] [--count 2000]  an SVG of that
      side that fills its whole area that many times (118 KB for 2000)
  hostile_files.py svg-outside OUT --href PATH  an SVG whose one picture is
      the file at PATH
  hostile_files.py jpeg-scans OUT [--side 4096] [--scans 10000]  a progressive
      greyscale JPEG of that side with that many scans, none with data
  hostile_files.py jpeg-deep OUT [--side 8192]  a progressive JPEG of three
      full-size components, one scan and no data (128 bytes)
  hostile_files.py wide-tga OUT         a run-length TGA of 23 bytes naming
      30000x30000

  hostile_files.py comment-package OUT  a GT title package of 15 KB whose
      document holds a 15 MB comment before its one text layer
  hostile_files.py many-entries-package OUT  a GT title package of 65,000
      entries whose resources.xml lists 4,096 pictures, two of them named
      by its document
  hostile_files.py many-layers-package OUT  a GT title package of 99,000
      text layers (14 KB)
  hostile_files.py long-layers-package OUT  a GT title package of 1,000 text
      layers (the cap) of 13,600 characters each, wrapped over the whole
      picture, in 38 KB: its document 13.5 MB, a drawing seconds
  hostile_files.py comment-preset OUT   a vendor preset whose 16 MB comment
      stands before its input
  hostile_files.py triggers-comment-preset OUT  a vendor preset whose input's
      Triggers document holds a 16 MB comment
  hostile_files.py comment-shortcuts OUT  a vendor shortcut template whose
      15 MB comment stands before its one shortcut
  hostile_files.py comment-settings OUT  a vendor settings file of 15 MB, most
      of it a comment
  hostile_files.py many-items OUT       XML records of 23.6 MB: 5.9 million
      "<i/>"
  hostile_files.py shared-string-book OUT  a workbook of some 40 KB whose one
      shared string of 60,000 characters 900,000 cells name
  hostile_files.py many-keys OUT        38 MB of JSON: one record of 3 million
      keys

--prefix BYTE puts one byte before the file (the fuzz targets' reader choice).
"""
import argparse
import io
import struct
import zipfile
import zlib

ENTITY = "x" * 65000


def doctype(root):
    return '<!DOCTYPE %s [<!ENTITY e "%s">]>' % (root, ENTITY)


def padded(text, size):
    """The text with a comment after it, to `size` characters."""
    return text + "<!--" + " " * max(0, size - len(text) - 7) + "-->"


def key(n):
    return "%08x-2222-3333-4444-555555555555" % n


def entity_package():
    document = ('<?xml version="1.0" encoding="utf-8"?>' + doctype("Composition") +
                '<Composition Width="1920" Height="1080"><TextBlock Name="T" Text="' + "&e;" * 1000 +
                '"/></Composition>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("document.xml", document)
    return out.getvalue()


def many_frames(frames):
    """GIF89a: a 2000x2000 screen of two colours, a loop block, then each
    frame one pixel (white on black), left in place for the next."""
    side = 2000
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", side, side, 0x80, 0, 0))
    out += bytes([0, 0, 0, 255, 255, 255])
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    # One pixel of colour 1 at code size 2: clear (4), 1, end (5), 3 bits each.
    pixel = bytes([0x02, 0x02, 0x4C, 0x01, 0x00])
    for n in range(frames):
        out += b"\x21\xf9\x04" + struct.pack("<BHBB", 0x04, 4, 0, 0)
        out += b"\x2c" + struct.pack("<HHHHB", (n * 7) % side, (n * 13) % side, 1, 1, 0) + pixel
    return bytes(out + b"\x3b")


def wide_png(side=16000, colour=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    squeeze = zlib.compressobj(9)
    # The filter byte and a row: black grey, or "up" rows after the first.
    rgb = bytes.fromhex(colour) if colour else None
    first = b"\0" + rgb * side if rgb else bytes(side + 1)
    after = b"\2" + bytes(side * 3) if rgb else first
    body = squeeze.compress(first) + b"".join(squeeze.compress(after) for _ in range(side - 1)) + squeeze.flush()
    kind = 2 if rgb else 0
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", body) + chunk(b"IEND", b""))


SVG = 'xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'


def svgz_bomb(megabytes):
    """gzip of an SVG of 64x64 whose comment makes it `megabytes` long."""
    head = b'<svg %s width="64" height="64"><!--' % SVG.encode()
    tail = b'--><rect width="64" height="64" fill="red"/></svg>'
    squeeze = zlib.compressobj(9, zlib.DEFLATED, 31)
    spaces = b" " * (1 << 20)
    out = [squeeze.compress(head)]
    left = (megabytes << 20) - len(head) - len(tail)
    while left > 0:
        out.append(squeeze.compress(spaces[:left]))
        left -= len(spaces)
    return b"".join(out) + squeeze.compress(tail) + squeeze.flush()


def segment(marker, data):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data


def progressive_jpeg(side, components, scans):
    """SOF2 of `components` at full size, one DC table whose one code (a
    single 0 bit) is difference 0, then `scans` DC scans with no data."""
    frame = struct.pack(">BHHB", 8, side, side, components)
    frame += b"".join(bytes([n + 1, 0x11, 0]) for n in range(components))
    out = b"\xff\xd8" + segment(0xDB, bytes(1) + bytes([1]) * 64) + segment(0xC2, frame)
    out += segment(0xC4, bytes([0x00, 1]) + bytes(15) + bytes([0]))
    scan = segment(0xDA, bytes([components]) + b"".join(bytes([n + 1, 0]) for n in range(components)) + bytes(3))
    return out + scan * scans + b"\xff\xd9"


def wide_tga():
    """Run-length true colour naming 30000x30000: one packet of 128 pixels, then the end."""
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 30000, 30000, 32, 0x28) + bytes([0xFF, 0, 0, 0, 255])


def entity_preset():
    inputs = "".join('  <Input Type="100" Title="%s" Key="%s" />\r\n' % ("&e;" * 10, key(n)) for n in range(1, 21))
    preset = ("<XML>\r\n  <Version>9</Version>\r\n" + inputs + '  <State Main="0" Preview="1" />\r\n</XML>')
    head = '<?xml version="1.0" encoding="utf-8"?>' + doctype("XML")
    return head + padded("", 154 * 1024 - len(head) - len(preset)) + preset


def png(rgb):
    """An 8x8 picture of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * 8 for _ in range(8))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def package(entries):
    """A ZIP of (name, bytes), deflated."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def picture_layer(name, source, x):
    return ('<Image Name="%s" Location="%d,100" Dimensions="200,200"><Image.Bitmap><Bitmap Source="%s"/>'
            '</Image.Bitmap></Image>' % (name, x, source))


def many_entries_package():
    resources = "".join('<resource filename="art\\p%d.png"><source guid="g%d"/></resource>' % (i, i)
                        for i in range(4096))
    document = ('<Composition Width="1920" Height="1080">' + picture_layer("First", "art\\p0.png", 100) +
                picture_layer("Last", "art\\p4095.png", 1000) + "</Composition>")
    entries = [("document.xml", document), ("resources.xml", "<resources>" + resources + "</resources>")]
    entries += [("g%d" % i, png((200, 0, 0) if i == 0 else (0, 0, 200))) for i in range(4096)]
    entries += [("filler/%d" % i, b"x") for i in range(65000 - len(entries))]
    return package(entries)


def preset_with(head, inputs):
    return ('<?xml version="1.0" encoding="utf-8"?>\r\n<XML>\r\n  <Version>9</Version>\r\n' + head + inputs +
            '  <State Main="0" Preview="1" />\r\n</XML>')


COMMENT = "<!--" + " " * (16 * 1024 * 1024) + "-->"
TRIGGERS = ("&lt;ArrayOfInputTrigger&gt;" + COMMENT.replace("<", "&lt;").replace(">", "&gt;") +
            "&lt;/ArrayOfInputTrigger&gt;")

SHAPES = {
    "entity-package": lambda a: entity_package(),
    "long-text": lambda a: '<Composition><TextBlock Name="Long" Text="' + "y" * (64 * 1024 + 1) + '"/></Composition>',
    "many-elements": lambda a: "<Composition>" + "<a/>" * (4 * 1024 * 1024 - 8) + "</Composition>",
    "entity-preset": lambda a: entity_preset(),
    "entity-records": lambda a: padded(doctype("data") + "<data>" + "<row><name>&e;</name></row>" * 500 + "</data>",
                                       80 * 1024),
    "entity-feed": lambda a: padded(doctype("rss") + '<rss version="2.0"><channel><title>Feed</title>' +
                                    "<item><title>&e;</title></item>" * 500 + "</channel></rss>", 80 * 1024),
    "deep-records": lambda a: "<e>" * 200 + "</e>" * 200,
    "deep-kept": lambda a: "<XML>\r\n  <Version>9</Version>\r\n  <Unknown>" + "<a>" * 20000 + "</a>" * 20000 +
                           "</Unknown>\r\n</XML>",
    "many-attributes": lambda a: "<XML>\r\n  <Version>9</Version>\r\n  <Unknown" +
                                 "".join(' a%d=""' % i for i in range(100000)) + " />\r\n</XML>",
    "wide-csv": lambda a: "h" + "," * 5000 + "\n" + "x\n" * 5000,
    "distinct-keys": lambda a: under(a.under, "[" + ", ".join('{"k%d": 1}' % i for i in range(5000)) + "]"),
    "comment-package": lambda a: package([("document.xml", '<Composition Width="1920" Height="1080"><!--' +
                                           " " * (15 * 1024 * 1024) + '--><TextBlock Name="Name" Text="Hello" '
                                           'Location="100,100" Dimensions="800,100" FontSize="60"/></Composition>')]),
    "many-entries-package": lambda a: many_entries_package(),
    "many-layers-package": lambda a: package([("document.xml", "<Composition>" + "".join(
        '<TextBlock Name="T%d" Text="x"/>' % i for i in range(99000)) + "</Composition>")]),
    "long-layers-package": lambda a: package([("document.xml", '<Composition Width="1920" Height="1080">' + "".join(
        '<TextBlock Name="T%d" Text="%s" Location="0,0" Dimensions="1920,1080" FontSize="40"/>' %
        (i, ("word%d " % i) * 1700) for i in range(1000)) + "</Composition>")]),
    "comment-preset": lambda a: preset_with("  " + COMMENT + "\r\n",
                                            '  <Input Type="100" Title="After the comment" Key="%s" />\r\n' % key(1)),
    "triggers-comment-preset": lambda a: preset_with("", '  <Input Type="100" Title="Beside the triggers" Key="%s" '
                                                     'Triggers="%s" />\r\n' % (key(1), TRIGGERS)),
    "comment-shortcuts": lambda a: ("<ArrayOfShortcut><!--" + " " * (15 * 1024 * 1024) + "-->"
                                    "<Shortcut><Key>F1</Key><Function>Cut</Function></Shortcut></ArrayOfShortcut>"),
    "comment-settings": lambda a: ('<?xml version="1.0" encoding="utf-8"?>\r\n<configuration><!--' +
                                   " " * (15 * 1024 * 1024) + '--><userSettings><vMix.My.MySettings>'
                                   '<setting name="SomethingElse" serializeAs="String"><value>kept</value></setting>'
                                   '</vMix.My.MySettings></userSettings></configuration>\r\n'),
    "many-items": lambda a: "<r>" + "<i/>" * 5900000 + "</r>",
    "shared-string-book": lambda a: package([
        ("xl/workbook.xml", '<workbook><sheets><sheet name="S"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", "<Relationships/>"),
        ("xl/sharedStrings.xml", "<sst><si><t>" + "w" * 60000 + "</t></si></sst>"),
        ("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + '<row><c t="s"><v>0</v></c></row>' * 900000 +
         "</sheetData></worksheet>")]),
    "many-keys": lambda a: "{" + ",".join('"k%d":1' % i for i in range(3000000)) + "}",
    "many-frames": lambda a: many_frames(a.frames),
    "wide-png": lambda a: wide_png(a.side or 16000, a.colour),
    "wide-svg": lambda a: '<svg %s width="100000" height="100000"><rect width="9" height="9"/></svg>' % SVG,
    "svgz-bomb": lambda a: svgz_bomb(a.size or 1024),
    "svg-elements": lambda a: '<svg %s width="64" height="64">%s</svg>' % (SVG, "<g/>" * (4 * 1024 * 1024 - 40)),
    "svg-fills": lambda a: '<svg %s width="%d" height="%d">%s</svg>' % (
        SVG, a.side or 4096, a.side or 4096, '<rect width="%d" height="%d" fill="red" opacity="0.5"/>' % (
            a.side or 4096, a.side or 4096) * a.count),
    "svg-outside": lambda a: '<svg %s width="64" height="64"><image width="64" height="64" xlink:href="%s"/></svg>' % (
        SVG, a.href),
    "jpeg-scans": lambda a: progressive_jpeg(a.side or 4096, 1, a.scans),
    "jpeg-deep": lambda a: progressive_jpeg(a.side or 8192, 3, 1),
    "wide-tga": lambda a: wide_tga(),
}


def under(path, records):
    """`records` at the JSON path `path` ("a.b.0"): objects and arrays around it."""
    for step in reversed(path.split(".") if path else []):
        records = "[" + records + "]" if step.isdigit() else '{"%s":%s}' % (step, records)
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shape", choices=sorted(SHAPES))
    parser.add_argument("out")
    parser.add_argument("--under", default="")
    parser.add_argument("--prefix", type=int, default=None)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--side", type=int, default=0)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--scans", type=int, default=10000)
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--colour", default=None)
    parser.add_argument("--href", default="")
    a = parser.parse_args()
    made = SHAPES[a.shape](a)
    data = made if isinstance(made, bytes) else made.encode()
    with open(a.out, "wb") as f:
        if a.prefix is not None:
            f.write(bytes([a.prefix]))
        f.write(data)


if __name__ == "__main__":
    main()
