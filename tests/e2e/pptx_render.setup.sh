# The text-free decks of the built-in renderer (render_fixture.py), and a
# soffice first on PATH that fails at once: the converters fall through to
# the built-in renderer as without LibreOffice (the set-up and judges need
# the rest of PATH, where Debian's soffice may be).
set -e
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p nosoffice decks
printf '#!/bin/sh\nfor deck; do :; done\ntouch "$(dirname "$0")/$(basename "$deck").called"\nexit 1\n' >nosoffice/soffice
chmod +x nosoffice/soffice
/usr/bin/python3 "$here/../presentation/tools/render_fixture.py" decks
printf '%s' "$WORK" >work-folder.txt
