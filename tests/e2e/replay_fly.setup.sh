#!/bin/bash
# The fly-through worker runs on Debian's python3 with numpy and OpenCV;
# without them the script skips with the reason written here.
if ! /usr/bin/python3 -c "import numpy, cv2" 2>/dev/null; then
    echo "the fly-through worker needs /usr/bin/python3 with numpy and OpenCV (python3-numpy, python3-opencv)" \
        >fly-skip.txt
fi
exit 0
