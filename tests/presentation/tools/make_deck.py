#!/usr/bin/python3
"""Writes a small PowerPoint deck (an Office Open XML zip) for the tests.

    make_deck.py OUT.pptx DECK_JSON

DECK_JSON: {"size": [cx, cy] (EMU, default 16:9),
            "slides": [{"colour": "FF0000", "hidden": false, "notes": ["para", ...],
                        "video": {"file": "clip.mp4", "rect": [x, y, cx, cy], "loop": false,
                                  "linked": false}}, ...],
            "extra": {"entry/name": "text"}}   (more entries, written as given)
Only the standard library: python3-pptx is not in Debian 12.
"""
import json
import os
import sys
import zipfile
from xml.sax.saxutils import escape

P = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' \
    'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument.presentationml"


def rels(entries):
    body = "".join('<Relationship Id="%s" Type="%s" Target="%s"%s/>' %
                   (i, t, escape(target), ' TargetMode="External"' if ext else "")
                   for i, t, target, ext in entries)
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="%s">%s</Relationships>' % (PKG, body)


def tree(shapes=""):
    return ('<p:cSld>%%s<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr/>%s</p:spTree></p:cSld>' % shapes)


THEME = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme %s name="T"><a:themeElements>'
         '<a:clrScheme name="T"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
         '<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>'
         '<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>'
         '<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>'
         '<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>'
         '<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>'
         '<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme>'
         '<a:fontScheme name="T"><a:majorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/>'
         '</a:majorFont><a:minorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/>'
         '</a:minorFont></a:fontScheme><a:fmtScheme name="T"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
         '<a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>'
         '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>'
         '<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>' % P)

MAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
       'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>')


def background(colour):
    return ('<p:bg><p:bgPr><a:solidFill><a:srgbClr val="%s"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>' % colour)


def video_shape(rect, shape_id):
    x, y, cx, cy = rect
    return ('<p:pic><p:nvPicPr><p:cNvPr id="%d" name="Video"/><p:cNvPicPr/><p:nvPr>'
            '<a:videoFile r:link="rIdV"/><p:extLst><p:ext uri="{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}">'
            '<p14:media xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" r:embed="rIdM"/>'
            '</p:ext></p:extLst></p:nvPr></p:nvPicPr><p:blipFill><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
            '<p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect">'
            '<a:avLst/></a:prstGeom></p:spPr></p:pic>' % (shape_id, x, y, cx, cy))


def timing(shape_id, loop):
    return ('<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" nodeType="tmRoot"><p:childTnLst>'
            '<p:video><p:cMediaNode vol="80000"><p:cTn id="2" fill="hold" display="0"%s><p:stCondLst>'
            '<p:cond delay="indefinite"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid="%d"/></p:tgtEl>'
            '</p:cMediaNode></p:video></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>'
            % (' repeatCount="indefinite"' if loop else "", shape_id))


def notes_slide(paragraphs):
    paras = "".join('<a:p><a:r><a:t>%s</a:t></a:r></a:p>' % escape(p) if p else "<a:p/>" for p in paragraphs)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:notes %s><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>'
            '<p:sp><p:nvSpPr><p:cNvPr id="2" name="Notes"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr>'
            '</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>%s</p:txBody></p:sp>'
            '<p:sp><p:nvSpPr><p:cNvPr id="3" name="Number"/><p:cNvSpPr/><p:nvPr><p:ph type="sldNum" idx="5"/></p:nvPr>'
            '</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>9</a:t></a:r></a:p></p:txBody></p:sp>'
            '</p:spTree></p:cSld></p:notes>' % (P, paras))


def write(out, deck):
    cx, cy = deck.get("size", [12192000, 6858000])
    slides = deck["slides"]
    types = ['<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
             '<Default Extension="xml" ContentType="application/xml"/>',
             '<Default Extension="mp4" ContentType="video/mp4"/>',
             '<Override PartName="/ppt/presentation.xml" ContentType="%s.presentation.main+xml"/>' % CT,
             '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="%s.slideMaster+xml"/>' % CT,
             '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="%s.slideLayout+xml"/>' % CT,
             '<Override PartName="/ppt/theme/theme1.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>']
    entries = {}

    def put(name, data):
        entries[name] = data

    put("_rels/.rels", rels([("rId1", REL + "/officeDocument", "ppt/presentation.xml", False)]))
    pres_rels = [("rId1", REL + "/slideMaster", "slideMasters/slideMaster1.xml", False)]
    ids = ""
    for n, slide in enumerate(slides, 1):
        rid = "rId%d" % (n + 1)
        pres_rels.append((rid, REL + "/slide", "slides/slide%d.xml" % n, False))
        ids += '<p:sldId id="%d" r:id="%s"/>' % (255 + n, rid)
        types.append('<Override PartName="/ppt/slides/slide%d.xml" ContentType="%s.slide+xml"/>' % (n, CT))
        slide_rels = [("rId1", REL + "/slideLayout", "../slideLayouts/slideLayout1.xml", False)]
        shapes, extra = "", ""
        video = slide.get("video")
        if video:
            shapes = video_shape(video["rect"], 4)
            extra = timing(4, video.get("loop", False))
            if video.get("linked"):
                slide_rels.append(("rIdV", REL + "/video", video["file"], True))
                slide_rels.append(("rIdM", "http://schemas.microsoft.com/office/2007/relationships/media",
                                   video["file"], True))
            else:
                name = "media%d%s" % (n, os.path.splitext(video["file"])[1])
                put("ppt/media/" + name, open(video["file"], "rb").read())
                slide_rels.append(("rIdV", REL + "/video", "../media/" + name, False))
                slide_rels.append(("rIdM", "http://schemas.microsoft.com/office/2007/relationships/media",
                                   "../media/" + name, False))
        if "notes" in slide:
            slide_rels.append(("rId9", REL + "/notesSlide", "../notesSlides/notesSlide%d.xml" % n, False))
            put("ppt/notesSlides/notesSlide%d.xml" % n, notes_slide(slide["notes"]))
            put("ppt/notesSlides/_rels/notesSlide%d.xml.rels" % n,
                       rels([("rId1", REL + "/slide", "../slides/slide%d.xml" % n, False)]))
            types.append('<Override PartName="/ppt/notesSlides/notesSlide%d.xml" ContentType="%s.notesSlide+xml"/>'
                         % (n, CT))
        show = ' show="0"' if slide.get("hidden") else ""
        put("ppt/slides/slide%d.xml" % n,
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld %s%s>%s'
                   '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>%s</p:sld>'
                   % (P, show, tree(shapes) % background(slide.get("colour", "FFFFFF")), extra))
        put("ppt/slides/_rels/slide%d.xml.rels" % n, rels(slide_rels))
    pres_rels.append(("rId%d" % (len(slides) + 2), REL + "/theme", "theme/theme1.xml", False))
    put("ppt/presentation.xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation %s>'
               '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
               '<p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="%d" cy="%d"/><p:notesSz cx="6858000" cy="9144000"/>'
               '</p:presentation>' % (P, ids, cx, cy))
    put("ppt/_rels/presentation.xml.rels", rels(pres_rels))
    put("ppt/slideMasters/slideMaster1.xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster %s>%s%s'
               '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>'
               % (P, tree() % background("FFFFFF"), MAP))
    put("ppt/slideMasters/_rels/slideMaster1.xml.rels",
               rels([("rId1", REL + "/slideLayout", "../slideLayouts/slideLayout1.xml", False),
                     ("rId2", REL + "/theme", "../theme/theme1.xml", False)]))
    put("ppt/slideLayouts/slideLayout1.xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout %s type="blank">%s'
               '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>' % (P, tree() % ""))
    put("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               rels([("rId1", REL + "/slideMaster", "../slideMasters/slideMaster1.xml", False)]))
    put("ppt/theme/theme1.xml", THEME)
    entries.update(deck.get("extra", {}))
    put("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types '
               'xmlns="http://schemas.openxmlformats.org/package/2006/content-types">%s</Types>' % "".join(types))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries.items():
            z.writestr(name, data)


if __name__ == "__main__":
    write(sys.argv[1], json.loads(sys.argv[2]))
