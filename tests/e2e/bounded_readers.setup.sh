#!/bin/bash
# Hostile files for bounded_readers.js, made here rather than kept: a GT title
# package of a few hundred bytes whose document declares one entity of
# 65,000 characters used 1,000 times in a Text attribute; a vendor preset
# of 154 KB whose inputs' titles use such an entity; XML and RSS data
# sources of 80 KB that do; a GT document whose text is over 64 KB; a
# vendor preset keeping an unknown element 20,000 levels deep (140 KB);
# and one whose element has 100,000 attributes (1.1 MB); a CSV of 15 KB
# whose first line holds 5,000 commas and 5,000 rows follow, and 69 KB of
# JSON records with 5,000 distinct keys; a pipe nobody writes to. Their
# sizes go to sizes.txt.
set -eu
python3 - <<'PY'
import zipfile

entity = "x" * 65000
doctype = '<!DOCTYPE %s [<!ENTITY e "' + entity + '">]>'
title = '<?xml version="1.0" encoding="utf-8"?>' + (doctype % "Composition") + \
    '<Composition Width="1920" Height="1080"><TextBlock Name="T" Text="' + "&e;" * 1000 + '"/></Composition>'
with zipfile.ZipFile("x.gtzip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("document.xml", title)

def key(n):
    return "%08x-2222-3333-4444-555555555555" % n

inputs = "".join('  <Input Type="100" Title="&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;" Key="%s" />\r\n' % key(n) for n in range(1, 21))
preset = '<?xml version="1.0" encoding="utf-8"?>' + (doctype % "XML") + \
    "<XML>\r\n  <Version>9</Version>\r\n" + inputs + '  <State Main="0" Preview="1" />\r\n</XML>'
padding = 154 * 1024 - len(preset)
open("entity.vmix", "w", newline="").write(preset.replace("<XML>", "<XML><!--" + " " * padding + "-->", 1))

rows = "".join("<row><name>&e;</name></row>" for _ in range(500))
xml = (doctype % "data") + "<data>" + rows + "</data>"
open("entity.xml", "w").write(xml + "<!--" + " " * max(0, 80 * 1024 - len(xml) - 7) + "-->")
items = "".join("<item><title>&e;</title></item>" for _ in range(500))
rss = (doctype % "rss") + '<rss version="2.0"><channel><title>Feed</title>' + items + "</channel></rss>"
open("entity.rss", "w").write(rss + "<!--" + " " * max(0, 80 * 1024 - len(rss) - 7) + "-->")

open("long-text.gtxml", "w").write('<Composition><TextBlock Name="Long" Text="' + "y" * (64 * 1024 + 1) + '"/></Composition>')

deep = 20000
open("deep.vmix", "w", newline="").write(
    "<XML>\r\n  <Version>9</Version>\r\n  <Unknown>" + "<a>" * deep + "</a>" * deep + "</Unknown>\r\n</XML>")
attributes = "".join(' a%d=""' % i for i in range(100000))
open("attributes.vmix", "w", newline="").write(
    "<XML>\r\n  <Version>9</Version>\r\n  <Unknown" + attributes + " />\r\n</XML>")

open("wide.csv", "w").write("h" + "," * 5000 + "\n" + "x\n" * 5000)
open("keys.json", "w").write("[" + ",".join('{"k%d":1}' % i for i in range(5000)) + "]")
PY
mkfifo table.pipe
printf '%s' "$WORK" >work-folder.txt
stat -c '%s %n' x.gtzip entity.vmix entity.xml entity.rss long-text.gtxml deep.vmix attributes.vmix wide.csv keys.json >sizes.txt
python3 - <<'PY'
import json
inputs = [{"key": "%08x-2222-3333-4444-555555555555" % n, "number": n, "type": "Blank", "title": "Good %d" % n}
          for n in range(1, 4)]
json.dump({"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": inputs}}, open("good.kavr", "w"))
PY
