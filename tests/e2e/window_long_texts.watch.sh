#!/bin/bash
# Beside window_long_texts.js on its 1366x768 desktop: window_fit's watcher
# (each window's frame on request, and grabs of the screen).
exec bash "$(dirname "${BASH_SOURCE[0]}")/window_fit.watch.sh"
