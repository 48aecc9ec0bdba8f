set -eu
grep -q "page not responding for 15 s, restarting its process" data/logs/kavren.log ||
    { echo "browser_hang.check: no not-responding line" >&2; exit 1; }
