# Files for prompter_window.js: a Markdown script named talk.final.md, a
# folder holding a script that is then made read-only, and where the work
# folder is (the script names files by absolute path).
set -e
printf '# Opening\nWelcome to the talk\n# Close\nThank you\n' >talk.final.md
mkdir -p locked
printf 'the old script\n' >locked/old.txt
cp locked/old.txt old.copy
chmod a-w locked
# Permissions do not hold back root: then the folder is made immutable
# (prompter_window.check.sh undoes it).
[ "$(id -u)" != 0 ] || chattr +i locked
printf '%s' "$WORK" >work-folder.txt
