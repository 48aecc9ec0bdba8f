#!/bin/bash
# The hog of multicorder_timeline.peers.sh starts with the program.
: >load-start
