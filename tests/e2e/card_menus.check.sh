# The failed snapshot showed the engine's error in a warning box.
grep -q '^\[modal\] Kavren | Unable to create the recording folder /dev/null/stills |' output.txt || {
    echo "no warning with the snapshot's error:"; grep '^\[modal\]\|^\[popup\]' output.txt; exit 1; }
