#!/bin/bash
# For studio_clock.js: fullscreen.watch.sh's answers (grab-<name> and the
# others) about the full-screen studio clock.
KVN_WATCH_TITLE="Studio Clock (Fullscreen)" exec bash "$(dirname "${BASH_SOURCE[0]}")/fullscreen.watch.sh"
