#!/bin/bash
# For pages_anywhere.js, in WORK: a page's folder (show/, page_folder.sh)
# and a page for the http peer (www/net.html: #FF00FF on its left half, a
# script's #00FFFF on its right).
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
page_folder show
mkdir -p www
cat >www/net.html <<'HTML'
<!doctype html><html><body style="margin: 0; background: #FF00FF"><div id="s" style="position: absolute;
 left: 960px; top: 0; width: 960px; height: 1080px"></div><script>
document.getElementById("s").style.background = "#00FFFF";
</script></body></html>
HTML
