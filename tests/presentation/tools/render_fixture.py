#!/usr/bin/python3
"""Writes the text-free decks the built-in renderer is judged on.

    render_fixture.py FOLDER

FOLDER/shapes.pptx (16:9): slide 1 on a solid background with a rectangle,
an ellipse, a rounded rectangle, a right arrow, a chevron (each filled and
outlined), a cropped picture and a group turned by 90 degrees; slide 2
hidden; slide 3 a left-to-right gradient. FOLDER/square.pptx: one 4:3
slide. FOLDER/many.pptx: 400 slides like the first. The colours and where
to look for them are in EXPECTED below. FOLDER/table.pptx: a 2 x 2 table
with 3-point yellow borders on every side, its outer corners and an inner
point in TABLE (FOLDER/table.json).
"""
import json
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_deck  # noqa: E402
PX = 6350  # EMU per output pixel of a 16:9 slide at 1920 wide

# Output pixel -> colour, per shown slide (1-based), within a small tolerance.
EXPECTED = {
    1: [((250, 200), "FF0000"), ((650, 200), "00FF00"), ((1050, 200), "0000FF"), ((1450, 200), "FFFF00"),
        ((250, 600), "FF00FF"), ((650, 600), "FF8000"), ((515, 600), "FF8000"), ((1140, 520), "8000FF"),
        ((1140, 680), "203040"), ((40, 40), "203040"), ((100, 200), "00FF00")],
    2: [((10, 540), "FF0000"), ((1910, 540), "0000FF"), ((960, 540), "800080")],
}

# The table of table.pptx: 600 x 300 at (400, 300); 6-pixel lines.
TABLE = [((398, 298), "FFFF00"), ((1001, 298), "FFFF00"), ((398, 601), "FFFF00"), ((1001, 601), "FFFF00"),
         ((700, 298), "FFFF00"), ((395, 295), "203040"), ((1005, 298), "203040"), ((550, 375), "203040")]


def png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def xfrm(x, y, w, h, extra=""):
    return '<a:xfrm%s><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>' % (extra, x * PX, y * PX, w * PX, h * PX)


def shape(n, prst, box, fill, line=None):
    ln = '<a:ln w="38100"><a:solidFill><a:srgbClr val="%s"/></a:solidFill></a:ln>' % line if line else ""
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="S%d"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>%s'
            '<a:prstGeom prst="%s"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="%s"/></a:solidFill>%s'
            '</p:spPr></p:sp>' % (n, n, xfrm(*box), prst, fill, ln))


def picture(n, box, rid, crop_left):
    return ('<p:pic><p:nvPicPr><p:cNvPr id="%d" name="P%d"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>'
            '<a:blip r:embed="%s"/><a:srcRect l="%d"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>%s'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>' % (n, n, rid, crop_left, xfrm(*box)))


def group(n, box, rot, children):
    x, y, w, h = box
    return ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="%d" name="G%d"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>'
            '<a:xfrm rot="%d"><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/><a:chOff x="0" y="0"/>'
            '<a:chExt cx="%d" cy="%d"/></a:xfrm></p:grpSpPr>%s</p:grpSp>'
            % (n, n, rot, x * PX, y * PX, w * PX, h * PX, w * PX, h * PX, children))


def table(n, x, y):
    ln = '<a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill>'
    props = "".join('<a:%s w="38100">%s</a:%s>' % (side, ln, side) for side in ("lnL", "lnR", "lnT", "lnB"))
    cell = '<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p/></a:txBody><a:tcPr>%s</a:tcPr></a:tc>' % props
    rows = ('<a:tr h="%d">' % (150 * PX) + cell * 2 + '</a:tr>') * 2
    grid = '<a:tblGrid>' + '<a:gridCol w="%d"/>' % (300 * PX) * 2 + '</a:tblGrid>'
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="Table"/><p:cNvGraphicFramePr/><p:nvPr/>'
            '</p:nvGraphicFramePr><p:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></p:xfrm><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr/>'
            '%s%s</a:tbl></a:graphicData></a:graphic></p:graphicFrame>'
            % (n, x * PX, y * PX, 600 * PX, 300 * PX, grid, rows))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pic = os.path.join(folder, "halves.png")
    png(pic, 100, 50, [[0, 255, 255] * 50 + [255, 128, 0] * 50 for _ in range(50)])
    shapes = (shape(2, "rect", (100, 100, 300, 200), "FF0000", "00FF00") +
              shape(3, "ellipse", (500, 100, 300, 200), "00FF00", "000000") +
              shape(4, "roundRect", (900, 100, 300, 200), "0000FF", "FFFFFF") +
              shape(5, "rightArrow", (1300, 100, 300, 200), "FFFF00", "000000") +
              shape(6, "chevron", (100, 500, 300, 200), "FF00FF", "FFFFFF") +
              picture(7, (500, 500, 300, 200), "rId5", 50000) +
              group(8, (900, 500, 300, 200), 5400000, shape(9, "rect", (0, 0, 150, 200), "8000FF")))
    gradient = ('<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs>'
                '<a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst><a:lin ang="0"/></a:gradFill>'
                '<a:effectLst/></p:bgPr></p:bg>')
    deck = {"slides": [
        {"colour": "203040", "shapes": shapes, "rels": [["rId5", "image", "../media/halves.png"]]},
        {"colour": "00FF00", "hidden": True},
        {"bg": gradient}],
        "files": {"ppt/media/halves.png": pic}}
    make_deck.write(os.path.join(folder, "shapes.pptx"), deck)
    square = {"size": [9144000, 6858000], "slides": [{"colour": "FF8000"}]}
    make_deck.write(os.path.join(folder, "square.pptx"), square)
    # Long enough to render that a quit lands in the middle of it.
    many = {"slides": [{"colour": "%06X" % (n * 40503 % 0xFFFFFF), "shapes": shapes,
                        "rels": [["rId5", "image", "../media/halves.png"]]} for n in range(400)],
            "files": {"ppt/media/halves.png": pic}}
    make_deck.write(os.path.join(folder, "many.pptx"), many)
    make_deck.write(os.path.join(folder, "table.pptx"), {"slides": [{"colour": "203040", "shapes": table(2, 400, 300)}]})
    with open(os.path.join(folder, "table.json"), "w") as f:
        json.dump([[x, y, c] for (x, y), c in TABLE], f)
    with open(os.path.join(folder, "expected.json"), "w") as f:
        json.dump({str(k): [[x, y, c] for (x, y), c in v] for k, v in EXPECTED.items()}, f)


if __name__ == "__main__":
    main(sys.argv[1])
