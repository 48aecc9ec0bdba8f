#!/bin/bash
# A vendor preset in a folder of its own that names paths it has no
# business with: a video climbing up into /etc, a clip by a relative name
# (beside the preset, not in the working folder), and a Replay input
# recording into /etc. Our own preset recording into a folder nobody
# chose. What /etc holds now goes to etc-before.txt for the check.
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
mkdir -p presets
"$FFMPEG" -nostdin -v error -y -f lavfi -i testsrc=s=320x180:r=25 -t 1 -pix_fmt yuv420p presets/clip.mp4
common=' Loop="False" Rate="1" FrameDelay="0"'
{
    printf '<XML>\r\n  <Version>9</Version>\r\n'
    printf '  <Input Type="0" Title="Climber" Key="11111111-2222-3333-4444-555555555551"%s>../../../../../../../../../../../../../../../../etc/passwd</Input>\r\n' "$common"
    printf '  <Input Type="0" Title="Beside" Key="11111111-2222-3333-4444-555555555552"%s>clip.mp4</Input>\r\n' "$common"
    printf '  <Input Type="3000" Title="Replay" Key="11111111-2222-3333-4444-555555555553"%s>/etc</Input>\r\n' "$common"
    printf '  <State Main="1" Preview="0" />\r\n</XML>'
} >presets/paths.vmix
ls -a /etc >etc-before.txt
printf '%s' "$WORK" >work-folder.txt
