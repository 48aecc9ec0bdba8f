# Decks written here: a 3-page PDF (red, green, blue), a .pptx for the
# stand-in soffice in bin/ (which answers with a yellow, cyan PDF), a .key,
# a corrupt PDF and a deck whose conversion never ends.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../presentation/tools
mkdir -p bin nobin decks
cp "$tools/fake_soffice" bin/soffice
/usr/bin/python3 "$tools/make_pdf.py" bin/slides.pdf FFFF00 00FFFF
/usr/bin/python3 "$tools/make_pdf.py" decks/colours.pdf FF0000 00FF00 0000FF
/usr/bin/python3 "$tools/make_deck.py" decks/talk.pptx '{"slides": [{"colour": "FFFF00"}, {"colour": "00FFFF"}]}'
/usr/bin/python3 "$tools/make_deck.py" decks/slow.pptx '{"slides": [{"colour": "FFFFFF"}]}'
printf 'keynote' >decks/talk.key
printf '%%PDF-1.4\nnot really a PDF\n%%%%EOF\n' >decks/corrupt.pdf
printf '%s' "$WORK" >work-folder.txt
