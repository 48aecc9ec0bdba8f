#!/usr/bin/python3
"""Writes a PDF of one full-colour page per colour for the tests.

    make_pdf.py OUT.pdf FF0000 00FF00 0000FF
"""
import sys

import cairo

surface = cairo.PDFSurface(sys.argv[1], 640, 360)
context = cairo.Context(surface)
for colour in sys.argv[2:]:
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (0, 2, 4))
    context.set_source_rgb(r, g, b)
    context.paint()
    context.show_page()
surface.finish()
