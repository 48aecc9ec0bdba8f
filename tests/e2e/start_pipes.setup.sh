#!/bin/bash
# For start_pipes.js: pipes nobody writes to where the start opens Qt's
# settings files ("app.ini", "layout.ini" and the lock file a save of it
# takes, Qt's "QtProject.conf" of its file dialogs) and the log, each of
# which once held the start (or the first file dialog) for good.
set -eu
config=$WORK/home/.config/Kavren
mkdir -p "$config" "$WORK/data/logs"
for name in app.ini layout.ini layout.ini.lock; do
    mkfifo "$config/$name"
done
mkfifo "$WORK/home/.config/QtProject.conf" "$WORK/data/logs/kavren.log"
