#!/bin/bash
# Installs the browser peer's npm tools (tests/browser/package-lock.json:
# puppeteer-core, never a browser of its own) into a folder of the build:
#   browser_tools.sh SOURCE_DIR TARGET_DIR
# Does nothing when TARGET_DIR already holds the same lock file's packages.
set -eu
source_dir=$1
target=$2
command -v node >/dev/null || { echo "browser_tools: node is not installed (scripts/debian-test-packages.txt)" >&2; exit 1; }
command -v npm >/dev/null || { echo "browser_tools: npm is not installed" >&2; exit 1; }
chromium=${KVN_CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "browser_tools: no chromium at $chromium (scripts/debian-test-packages.txt)" >&2; exit 1; }
mkdir -p "$target"
if [ -d "$target/node_modules/puppeteer-core" ] && cmp -s "$source_dir/package-lock.json" "$target/installed-lock.json"; then
    echo "browser_tools: up to date in $target"
    exit 0
fi
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$target/"
# puppeteer-core runs no install scripts and downloads no browser.
(cd "$target" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$source_dir/package-lock.json" "$target/installed-lock.json"
echo "browser_tools: installed in $target"
