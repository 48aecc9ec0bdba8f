#!/usr/bin/env python3
"""Files whose values hold whole documents, as the other vendor's presets
and settings do, made large: the shapes that once went around the element
cap (the e2e nested_caps, the fuzz targets' memory seeds).

  nested_documents.py vmix OUT [--inputs 500] [--triggers 11800]
      Blank inputs, each with that many triggers as an escaped document
      in its Triggers attribute (59 MB with the defaults).
  nested_documents.py positions OUT [--inputs N] [--elements N]
  nested_documents.py overlay OUT [--elements N]
  nested_documents.py playlists OUT [--elements N]
      One nested document of that many elements in the inputs'
      PositionsExtended, an overlay's MatrixPosition or the State's
      PlayLists.
  nested_documents.py config OUT [--elements N]
      A settings file whose AudioBusSettingsXML, AlertsXML and
      ShortcutsXML each hold that many elements.
  nested_documents.py kavr OUT [--inputs 500] [--triggers 1000000]
      One of our presets with that many triggers spread over its inputs.
  nested_documents.py wide OUT [--elements 920000]
      A preset within the caps that takes seconds to read: that many small
      elements of 64 bytes beside three Blank inputs (59 MB).
"""
import argparse
import json


def key(n):
    return "%08x-2222-3333-4444-555555555555" % n


def escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def many(element, count):
    return element * count


def vendor_preset(out, inputs, attribute_of, extra=""):
    with open(out, "w", newline="") as f:
        f.write("<XML>\r\n  <Version>9</Version>\r\n")
        for n in range(1, inputs + 1):
            f.write('  <Input Type="100" Title="Blank %d" Key="%s"%s />\r\n' % (n, key(n), attribute_of(n)))
        f.write(extra)
        f.write('  <State Main="0" Preview="1" />\r\n</XML>')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shape", choices=["vmix", "positions", "overlay", "playlists", "config", "kavr", "wide"])
    parser.add_argument("out")
    parser.add_argument("--inputs", type=int, default=None)
    parser.add_argument("--triggers", type=int, default=None)
    parser.add_argument("--elements", type=int, default=1200000)
    a = parser.parse_args()

    if a.shape == "vmix":
        triggers = escaped("<ArrayOfInputTrigger>" + many("<a/>", a.triggers or 11800) + "</ArrayOfInputTrigger>")
        vendor_preset(a.out, a.inputs or 500, lambda n: ' Triggers="%s"' % triggers)
    elif a.shape == "wide":
        elements = 920000 if a.elements == 1200000 else a.elements
        extras = "".join('<E V="%d" W="%s%07d" />\r\n' % (i % 1000, "x" * 38, i) for i in range(elements))
        vendor_preset(a.out, 3, lambda n: "", "  <Extras>\r\n" + extras + "  </Extras>\r\n")
    elif a.shape == "positions":
        inputs = a.inputs or 2
        each = a.elements // inputs + 1
        doc = escaped("<ArrayOfMatrixPosition><MatrixPosition>" + many("<a/>", each) +
                      "</MatrixPosition></ArrayOfMatrixPosition>")
        vendor_preset(a.out, inputs, lambda n: ' PositionsExtended="%s"' % doc)
    elif a.shape == "overlay":
        doc = escaped("<MatrixPosition>" + many("<a/>", a.elements) + "</MatrixPosition>")
        vendor_preset(a.out, 1, lambda n: "",
                      "  <OverlaySettings>\r\n    <MatrixPosition0>%s</MatrixPosition0>\r\n"
                      "  </OverlaySettings>\r\n" % doc)
    elif a.shape == "playlists":
        doc = escaped("<PlayLists><CurrentPlayList><Name>Default</Name>" + many("<a/>", a.elements) +
                      "</CurrentPlayList></PlayLists>")
        with open(a.out, "w", newline="") as f:
            f.write('<XML>\r\n  <Version>9</Version>\r\n  <Input Type="100" Title="Blank 1" Key="%s" />\r\n'
                    '  <State Main="0" Preview="0" PlayLists="%s" />\r\n</XML>' % (key(1), doc))
    elif a.shape == "config":
        each = a.elements // 3 + 1
        values = {
            "AudioBusSettingsXML": "<a>" + many("<b/>", each) + "</a>",
            "AlertsXML": "<a>" + many("<b/>", each) + "</a>",
            "ShortcutsXML": "<ArrayOfShortcut>" + many("<b/>", each) + "</ArrayOfShortcut>",
        }
        with open(a.out, "w", newline="") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\r\n<configuration><userSettings><vMix.My.MySettings>\r\n')
            for name, value in values.items():
                f.write('<setting name="%s" serializeAs="String"><value>%s</value></setting>\r\n' % (name, escaped(value)))
            f.write("</vMix.My.MySettings></userSettings></configuration>\r\n")
    else:
        inputs = a.inputs or 500
        triggers = a.triggers or 1000000
        trigger = {"trigger": "OnTransitionIn", "function": "Cut", "input": "", "value": "", "delay": 0,
                   "duration": 0, "mix": 0, "enabled": True}
        with open(a.out, "w") as f:
            f.write('{"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": [')
            for n in range(inputs):
                count = triggers // inputs + (1 if n < triggers % inputs else 0)
                f.write(("," if n else "") + json.dumps({"key": key(n + 1), "number": n + 1, "type": "Blank",
                                                         "title": "Blank %d" % (n + 1)})[:-1])
                f.write(', "triggers": [' + ",".join([json.dumps(trigger)] * count) + "]}")
            f.write("]}}")


if __name__ == "__main__":
    main()
