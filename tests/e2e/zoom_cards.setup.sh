#!/bin/bash
# For zoom_cards.js: a show with one Zoom input whose params carry its own
# meeting set-up, participant and resolution; opened at start (args), so
# the input is made before the Zoom module's factory exists.
set -eu
cat >zoom-show.kavr <<'SHOW'
{"inputs":[{"key":"zoom-saved","number":1,"title":"Zoom","type":"Zoom","source":{"params":{"meeting":{"id":"123456789","name":"Studio A","password":"s3cret","simulate":false},"participant":"Ben","resolution":"360P"}}}]}
SHOW
