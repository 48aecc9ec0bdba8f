# The text and table deck of the built-in renderer (text_fixture.py), and a
# soffice first on PATH that fails at once, so the built-in renderer draws.
set -e
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p nosoffice decks
printf '#!/bin/sh\nexit 1\n' >nosoffice/soffice
chmod +x nosoffice/soffice
/usr/bin/python3 "$here/../presentation/tools/text_fixture.py" decks
printf '%s' "$WORK" >work-folder.txt
