# A five-page PDF deck (16:9; each page a colour with its number in the top
# left corner) and the speaker notes in its slide cache, where the deck's
# preparation reads "notes.txt" (notes of shown slides, split by the record
# separator); the work folder for the inputs' paths.
set -e
/usr/bin/python3 - "$WORK/deck.pdf" <<'PY'
import sys

import cairo

colours = ["FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF"]
surface = cairo.PDFSurface(sys.argv[1], 640, 360)
context = cairo.Context(surface)
for number, colour in enumerate(colours, 1):
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (0, 2, 4))
    context.set_source_rgb(r, g, b)
    context.paint()
    context.set_source_rgb(0, 0, 0)
    context.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    context.set_font_size(120)
    context.move_to(30, 130)
    context.show_text(str(number))
    context.show_page()
surface.finish()
PY
# The cache folder: the first 16 hex digits of the path's SHA-1, then the
# file's modification time in ms.
key=$(printf '%s' "$WORK/deck.pdf" | sha1sum | cut -c1-16)$(/usr/bin/python3 -c \
    'import os, sys; print(os.stat(sys.argv[1]).st_mtime_ns // 1000000)' "$WORK/deck.pdf")
mkdir -p "data/presentations/$key"
printf 'Welcome everyone\036Revenue grew\036Costs fell\036Questions\036Thank you\n' \
    >"data/presentations/$key/notes.txt"
printf '%s' "$WORK" >work-folder.txt
