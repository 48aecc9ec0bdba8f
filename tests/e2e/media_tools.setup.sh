# The files the media tools work on: a 10 s 25p H.264/AAC MP4 with its index
# at the end (twice, for the converter), a longer one to stop during, an AVI
# cut short without its index, and a transport stream whose clock starts at 10 h.
set -e
mkdir -p conv stop tools
"$FFMPEG" -nostdin -v error -f lavfi -i testsrc=size=320x180:rate=25:duration=10 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest tools/cam1.mp4
cp tools/cam1.mp4 conv/cam1.mp4
cp tools/cam1.mp4 conv/cam2.mp4
cp tools/cam1.mp4 stop/one.mp4
# 40 s at 720p, long enough to be stopped during: 2 s encoded and looped by
# copy (encoding all 1000 frames took 6 s of CPU, most of the test's).
"$FFMPEG" -nostdin -v error -f lavfi -i testsrc=size=1280x720:rate=25:duration=2 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p two-part.mp4
"$FFMPEG" -nostdin -v error -stream_loop 19 -i two-part.mp4 -c copy stop/two.mp4
rm two-part.mp4
cp tools/cam1.mp4 stop/three.mp4
"$FFMPEG" -nostdin -v error -i tools/cam1.mp4 -c:v mjpeg -q:v 5 -c:a pcm_s16le full.avi
size=$(stat -c %s full.avi)
head -c $((size * 6 / 10)) full.avi >tools/cam1.avi
rm full.avi
"$FFMPEG" -nostdin -v error -f lavfi -i testsrc=size=320x180:rate=25:duration=10 \
    -c:v mpeg2video -output_ts_offset 36000 tools/late.ts
printf '%s' "$WORK" >work-folder.txt
