#!/bin/bash
# The hog of fade_show.peers.sh starts now.
: >load-start
