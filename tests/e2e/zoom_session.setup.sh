#!/bin/bash
# For zoom_session.js: the simulated meeting's steps after it connected.
set -eu
cat >scenario.json <<'STEPS'
[{"after": 100, "chat": {"from": "Anna", "text": "hi"}}, {"after": 150, "join": "Cara"}]
STEPS
