# The hand-made MacCaption file the script and the check decode.
set -e
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cp "$here/sdi_captions/fixture.mcc" fixture.mcc
