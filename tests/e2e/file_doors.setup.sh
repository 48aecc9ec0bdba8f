#!/bin/bash
# For file_doors.js, in WORK: its folder's name, the owner's graphics in an
# ordinary folder (graphics/), files of the user's hidden folders in the
# program's home: a key page (.ssh/), a still, a clip and a title
# (.hidden/), colour presets (graphics/, .hidden/) and a preset (.hidden/),
# and the still of a preset made elsewhere (presets/).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p graphics home/.ssh home/.hidden recordings
page() { # background, text
    printf '<html><body style="margin: 0; background: %s"><h1 style="margin: 40px 0 0 80px; font: bold 150px sans-serif; color: #000">%s</h1></body></html>' "$1" "$2"
}
page '#00C800' 'ORDINARY PAGE' >graphics/ordinary.html
page '#0050FF' 'LAN PAGE' >graphics/lan.html
page '#FFFFFF' 'SECRET 4242' >home/.ssh/id_test.html
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF00FF:s=640x360 -frames:v 1 home/.hidden/still.png
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF00FF:s=640x360:r=25 -t 2 -c:v libx264 -pix_fmt yuv420p \
    home/.hidden/clip.mp4
printf '%s' '{"on": true, "hue": 90}' >graphics/colour.json
printf '%s' '{"on": true, "hue": -45}' >home/.hidden/colour.json
printf '%s' '{"format":"Kavren-preset","version":"1.0.39","state":{"inputs":[{"key":"hidden","type":"Image","title":"HIDDEN","source":{"path":"still.png"}}]}}' \
    >home/.hidden/show.kavr
mkdir -p presets
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFFFF00:s=640x360 -frames:v 1 presets/ordinary.png
printf '%s' '{"format":"Kavren-title","width":1920,"height":1080,"layers":[{"type":"rect","name":"Box","colour":"#FF00FF"},{"type":"text","name":"Headline","text":"SECRET 4242","x":100,"y":100}]}' \
    >home/.hidden/secret.kavrtitle
