#!/bin/sh
# Installs the Debian packages that are missing: those of
# scripts/debian-packages.txt (to build and run Kavren) and, with --tests,
# also those of scripts/debian-test-packages.txt (the tests' frameworks,
# peers and judges). Fast when everything is present: it only asks dpkg.
#   install-deps.sh [--tests]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lists="$here/debian-packages.txt"
case "${1:-}" in
    "") ;;
    --tests) lists="$lists $here/debian-test-packages.txt" ;;
    *) echo "usage: install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=""
# shellcheck disable=SC2086
for pkg in $(cat $lists | grep -v '^[[:space:]]*#' | awk 'NF {print $1}'); do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case "$status" in
        *" installed") ;;
        *) missing="$missing $pkg" ;;
    esac
done

[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "install-deps: need root or sudo to install:$missing" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
