#!/bin/bash
# Judges save_bare_name.js's Save As dialog (save-as.png): each of its tool
# buttons (save-as-tools.txt, "x,y,w,h …;…") shows an icon, at least 40
# pixels away from the button's own colour, not a dot of a few.
set -u
cd "${WORK:-.}"
[ -s save-as-tools.txt ] || { echo "save_bare_name: no tool buttons measured" >&2; exit 1; }
failures=0 buttons=0
IFS=';' read -ra rects <save-as-tools.txt
for entry in "${rects[@]}"; do
    box=${entry%% *}
    IFS=, read -r x y w h <<<"$box"
    [ -n "${h:-}" ] || continue
    buttons=$((buttons + 1))
    inked=$("$FFMPEG" -nostdin -v error -i save-as.png -vf "format=rgb24,crop=$w:$h:$x:$y" -frames:v 1 -f rawvideo - |
        od -An -v -tu1 -w3 | awk '
            NF == 3 { p[NR] = $0; n[$0]++ }
            END {
                for (c in n) if (n[c] > best) { best = n[c]; bg = c }
                split(bg, b, " ")
                for (i in p) { split(p[i], q, " "); if ((q[1]-b[1])^2 + (q[2]-b[2])^2 + (q[3]-b[3])^2 > 3600) k++ }
                print k + 0
            }')
    echo "save_bare_name: tool button $box: $inked inked pixels"
    [ "$inked" -ge 40 ] || { echo "save_bare_name: the tool button at $box shows a dot ($inked pixels)" >&2; failures=$((failures + 1)); }
done
[ "$buttons" -ge 4 ] || { echo "save_bare_name: $buttons tool buttons" >&2; exit 1; }
[ "$failures" = 0 ]
