# The media back end's plugin registry, stuck in a pipe until
# camera_list_later.peers.sh writes it.
set -e
mkfifo gst-registry.bin
