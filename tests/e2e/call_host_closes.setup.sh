#!/bin/bash
# For call_host_closes.js: the fake camera and microphone of call_page.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/call_page.setup.sh"
