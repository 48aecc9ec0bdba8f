# For save_failures.js: a folder no preset can be written into. Permissions
# do not hold back root: then the folder is made immutable
# (save_failures.check.sh undoes it).
set -e
mkdir -p locked
chmod a-w locked
[ "$(id -u)" != 0 ] || chattr +i locked
