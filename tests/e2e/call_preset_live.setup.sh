#!/bin/bash
# For call_preset_live.js: a vendor preset whose Video Call input was saved
# paused (State 1, password "pa") and one of our presets whose Video Call
# input has no state at all (password "pb").
set -eu
printf '<XML>\r\n  <Version>9</Version>\r\n  <Input Type="6000" Title="Guest" Key="11111111-2222-3333-4444-555555555555" State="1" VideoCallKey="pa" />\r\n  <State Main="1" Preview="1" />\r\n</XML>' >paused.vmix
cat >nostate.kavr <<'JSON'
{"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": [
  {"key": "66666666-2222-3333-4444-555555555555", "number": 1, "type": "VideoCall", "title": "Kavren Call",
   "source": {"call": {"password": "pb"}}}]}}
JSON
