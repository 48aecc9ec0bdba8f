#!/usr/bin/env python3
"""Writes the other vendor's preset whose inputs each carry a whole escaped
XML document of triggers in their Triggers attribute: the nested-document
shape whose elements the raw bytes do not show. Large files are made when a
run needs them, never kept as seeds.
    nested_preset.py OUT [--inputs N] [--triggers M] [--fuzz]
--fuzz puts the fuzz target vmix_preset's first byte (0: a preset) in front."""
import argparse
import sys


def preset(inputs, triggers):
    # Each trigger is the smallest element the reader takes for one.
    nested = "&lt;?xml version=&quot;1.0&quot;?&gt;&lt;ArrayOfInputTrigger&gt;" + "&lt;T/&gt;" * triggers + \
             "&lt;/ArrayOfInputTrigger&gt;"
    yield "<XML>\r\n  <Version>9</Version>\r\n"
    for n in range(inputs):
        yield ('  <Input Type="100" Title="Blank %d" Key="00000000-0000-0000-0000-%012d" Triggers="%s" />\r\n'
               % (n + 1, n + 1, nested))
    yield '  <State Main="0" Preview="1" />\r\n</XML>\r\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--inputs", type=int, default=500)
    parser.add_argument("--triggers", type=int, default=11800)
    parser.add_argument("--fuzz", action="store_true")
    args = parser.parse_args()
    with open(args.out, "wb") as out:
        if args.fuzz:
            out.write(b"\x00")
        for part in preset(args.inputs, args.triggers):
            out.write(part.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
