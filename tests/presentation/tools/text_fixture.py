#!/usr/bin/python3
"""Writes the text and table deck the built-in renderer's text is judged on.

    text_fixture.py FOLDER

FOLDER/text.pptx (16:9, judged at 1920x1080): slide 1 a title and a body
placeholder that take their places from the layout and their sizes, colours
and numbering from the layout's and master's text styles, numbered
"1.", "2.", "a)", "iii."; slide 2 hidden; slide 3 a text box with the
slide-number field (cached text 9, shows 3), a 3x3 table with an unknown
table style (the accent look: header in accent1) whose middle row merges
its last two cells, and a box whose 40-point text fits only through
normAutofit. FOLDER/expected.json: the texts, pixels and the autofit box.
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_deck  # noqa: E402
PX = 6350  # EMU per output pixel

BACKGROUND = "FFF8E0"
ACCENT1 = "4F81BD"  # make_deck's theme
MERGED = "FFC000"


def xfrm(x, y, w, h):
    return '<a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>' % (x * PX, y * PX, w * PX, h * PX)


def placeholder(n, ph, spPr, body):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Ph%d"/><p:cNvSpPr/><p:nvPr>%s</p:nvPr></p:nvSpPr>'
            '<p:spPr>%s</p:spPr><p:txBody>%s</p:txBody></p:sp>' % (n, n, ph, spPr, body))


def run(text, props=""):
    return '<a:r><a:rPr lang="en-US"%s/><a:t>%s</a:t></a:r>' % (props, text)


def root(tag, content, extra=""):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:%s %s>%s</p:%s>'
            % (tag, make_deck.P, content, tag)) if not extra else extra


def master():
    shapes = (placeholder(2, '<p:ph type="title"/>', xfrm(0, 0, 100, 100), '<a:bodyPr/><a:lstStyle/><a:p/>') +
              placeholder(3, '<p:ph type="body" idx="1"/>', xfrm(0, 0, 100, 100), '<a:bodyPr/><a:lstStyle/><a:p/>'))
    styles = ('<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="4800" b="1"/></a:lvl1pPr></p:titleStyle>'
              '<p:bodyStyle><a:lvl1pPr marL="685800" indent="-685800"><a:buAutoNum type="arabicPeriod"/>'
              '<a:defRPr sz="3600"/></a:lvl1pPr><a:lvl2pPr marL="1371600" indent="-685800">'
              '<a:buAutoNum type="alphaLcParenR"/><a:defRPr sz="3600"/></a:lvl2pPr></p:bodyStyle>'
              '<p:otherStyle/></p:txStyles>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster %s>%s%s'
            '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>%s</p:sldMaster>'
            % (make_deck.P, make_deck.tree(shapes) % make_deck.background("FFFFFF"), make_deck.MAP, styles))


def layout():
    # The layout places both and colours the title: the slide gives only text.
    shapes = (placeholder(2, '<p:ph type="title"/>', xfrm(100, 40, 1720, 140),
                          '<a:bodyPr anchor="ctr"/><a:lstStyle><a:lvl1pPr><a:defRPr>'
                          '<a:solidFill><a:srgbClr val="202060"/></a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle><a:p/>') +
              placeholder(3, '<p:ph type="body" idx="1"/>', xfrm(100, 240, 1200, 600), '<a:bodyPr/><a:lstStyle/><a:p/>'))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout %s type="titleAndObj">%s'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>' % (make_deck.P, make_deck.tree(shapes) % ""))


def cell(text, props="", attrs=""):
    body = '<a:txBody><a:bodyPr/><a:lstStyle/><a:p>%s</a:p></a:txBody>' % (run(text, ' sz="2800"') if text else "")
    return '<a:tc%s>%s<a:tcPr>%s</a:tcPr></a:tc>' % (attrs, body, props)


def table(x, y):
    fill = '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % MERGED
    rows = ('<a:tr h="%d">' % (100 * PX) + cell("Name") + cell("Qty") + cell("Price") + '</a:tr>' +
            '<a:tr h="%d">' % (100 * PX) + cell("Apples") + cell("Merged", fill, ' gridSpan="2"') +
            cell("", fill, ' hMerge="1"') + '</a:tr>' +
            '<a:tr h="%d">' % (100 * PX) + cell("Pears") + cell("2") + cell("3") + '</a:tr>')
    grid = '<a:tblGrid>' + '<a:gridCol w="%d"/>' % (300 * PX) * 3 + '</a:tblGrid>'
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="20" name="Table"/><p:cNvGraphicFramePr/><p:nvPr/>'
            '</p:nvGraphicFramePr><p:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></p:xfrm><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl>'
            '<a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId>'
            '</a:tblPr>%s%s</a:tbl></a:graphicData></a:graphic></p:graphicFrame>'
            % (x * PX, y * PX, 900 * PX, 300 * PX, grid, rows))


def text_box(n, box, body, fill=None):
    spPr = xfrm(*box) + '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
    if fill:
        spPr += '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % fill
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Box%d"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            '<p:spPr>%s</p:spPr><p:txBody>%s</p:txBody></p:sp>' % (n, n, spPr, body))


AUTOFIT = (1150, 560, 700, 300)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    body = ('<a:bodyPr/><a:lstStyle/>' +
            '<a:p>%s</a:p>' % run("Apples") + '<a:p>%s</a:p>' % run("Bananas") +
            '<a:p><a:pPr lvl="1"/>%s</a:p>' % run("Cherries") +
            '<a:p><a:pPr><a:buAutoNum type="romanLcPeriod"/></a:pPr>%s</a:p>' % run("Dates"))
    first = (placeholder(2, '<p:ph type="title"/>', "", '<a:bodyPr/><a:lstStyle/><a:p>%s</a:p>' % run("Quarterly Review")) +
             placeholder(3, '<p:ph idx="1"/>', "", body))
    number = ('<a:bodyPr/><a:lstStyle/><a:p>%s<a:fld id="{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}" type="slidenum">'
              '<a:rPr lang="en-US" sz="4000"/><a:t>9</a:t></a:fld></a:p>' % run("Slide ", ' sz="4000"'))
    lines = "".join('<a:p>%s</a:p>' % run("Fitted line %d" % i, ' sz="4000"') for i in range(1, 9))
    fitted = '<a:bodyPr><a:normAutofit fontScale="30000" lnSpcReduction="10000"/></a:bodyPr><a:lstStyle/>' + lines
    third = (text_box(10, (100, 900, 700, 110), number) + table(100, 100) +
             text_box(11, AUTOFIT, fitted, "FFFFFF"))
    deck = {"slides": [{"colour": BACKGROUND, "shapes": first},
                       {"colour": "00FF00", "hidden": True, "shapes": text_box(10, (100, 100, 600, 100), number)},
                       {"colour": BACKGROUND, "shapes": third}],
            "extra": {"ppt/slideMasters/slideMaster1.xml": master(), "ppt/slideLayouts/slideLayout1.xml": layout()}}
    make_deck.write(os.path.join(folder, "text.pptx"), deck)
    expected = {
        "background": [50, 1060, BACKGROUND],
        "texts": {"1": [[100, 40, 1720, 140, "Quarterly Review"], [100, 244, 1200, 82, "1.Apples"],
                        [100, 326, 1200, 82, "2.Bananas"], [100, 408, 1200, 82, "a)Cherries"],
                        [100, 490, 1200, 82, "iii.Dates"]],
                  "2": [[100, 900, 700, 110, "Slide3"]]},
        "pixels": {"2": [[380, 185, ACCENT1], [700, 285, MERGED], [500, 285, MERGED]]},
        "autofit": list(AUTOFIT),
    }
    with open(os.path.join(folder, "expected.json"), "w") as f:
        json.dump(expected, f)


if __name__ == "__main__":
    main(sys.argv[1])
