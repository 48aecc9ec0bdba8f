#!/bin/bash
# For prompter_window.js: fullscreen.watch.sh's answers (grab-<name>,
# escape, key-<keysym>, layout-<name>) about the prompter display.
KVN_WATCH_TITLE="Kavren Teleprompter Display" exec bash "$(dirname "${BASH_SOURCE[0]}")/fullscreen.watch.sh"
