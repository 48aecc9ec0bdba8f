#!/bin/bash
# For page_links.js, in WORK: another account's folder (other/, uid 4242)
# holding its folder real/ and in it the user's page folder site/
# (page_folder.sh), which the account can move away at any moment and put
# a link in its place (page_links.peers.sh flips other/real between the
# folder and a link to the user's hidden home/.secret/, whose site/ holds a
# page that paints itself magenta and the user's token); in site/ a folder
# the account owns (drop/, where it flips x between a file of its own and
# a link to the user's home/secret.txt) and a link of the page's own out of
# its folder (key.txt); a folder every account may write (open/) and a
# link to the page's folder (linked). As root only: the other account is
# made up for the run.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
mkdir -p other/real home/.secret/site open
page_folder other/real/site
page_folder open
page_folder show
mkdir -p other/real/site/drop
printf '%s' 'TARGET BYTES 9191' >home/secret.txt
printf '%s' 'TOKEN 4343' >home/.secret/site/token.txt
printf '%s' '<!doctype html><html><body style="margin: 0; background: #FF00FF"></body></html>' >home/.secret/site/page.html
chmod 600 home/secret.txt home/.secret/site/token.txt
ln -s ../../../home/secret.txt other/real/site/key.txt
chmod 777 open
ln -s other/real/site linked
mkdir -p www
printf '%s' '<!doctype html><html><body style="margin: 0; background: #FF8000"></body></html>' >www/lan.html
if [ "$(id -u)" = 0 ]; then
    chown 4242:4242 other other/real other/real/site/drop
fi
