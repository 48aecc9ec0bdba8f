#!/bin/bash
# A macros file within every cap of one import: one macro of 10,000 steps
# (about 0.4 MB); ten of them fill the steps settings.json keeps.
set -eu
python3 -c '
import json
steps = [{"fn": "Cut", "delay": 100 + i % 900} for i in range(10000)]
json.dump({"Kavren": "macros", "version": 1, "macros": [{"name": "Block", "steps": steps}]}, open("block.json", "w"))'
