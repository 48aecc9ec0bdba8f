#!/bin/bash
# For decklink_migration.js: the old DeckLink output list of an older
# settings file in WORK/data/settings.json: five entries (Camera 1 through
# External Key, the programme, MultiView 2, one disabled, one without a
# device). No cards: the move reads the settings alone.
set -eu
python3 - <<'PY'
import json
path = "data/settings.json"
settings = json.load(open(path))
settings.setdefault("ext", {})["decklink"] = {"outputs": [
    {"device": "pid:1", "source": "Input:Camera 1", "keying": "External", "connection": "SDI",
     "audio": "BusA", "latency": "Normal", "mode": "1080p25", "audioChannels": 8},
    {"device": "pid:2", "source": "Output", "keying": "None", "connection": "Auto"},
    {"device": "pid:3", "source": "MultiView 2", "keying": "Internal"},
    {"device": "pid:4", "source": "Output", "enabled": False},
    {"device": "", "source": "Input:Camera 2"},
]}
json.dump(settings, open(path, "w"), indent=1)
PY
