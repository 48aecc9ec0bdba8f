#!/bin/sh
# Makes the media files the media tests play, with ffmpeg's generated
# sources, into the folder given (once: a stamp holding this script's
# checksum says the set is complete and current).
set -eu
out=$1
ffmpeg=${FFMPEG:-ffmpeg}
stamp="$out/.stamp"
sum=$(cksum < "$0")
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
    exit 0
fi
mkdir -p "$out"
rm -f "$stamp"
ff() { "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"; }

# 1 kHz at -20 dBFS (peak 0.1) for 5 s, then 5 s of silence.
tone="aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=5"
quiet="aevalsrc=0|0:s=48000:d=5"

# 10 s of 1280x720 25p H.264/AAC: red with the tone, then green and silent.
ff -f lavfi -i "color=red:s=1280x720:r=25:d=5" -f lavfi -i "color=green:s=1280x720:r=25:d=5" \
   -f lavfi -i "$tone" -f lavfi -i "$quiet" \
   -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0,scale=out_color_matrix=bt709:out_range=tv[v];[2:a][3:a]concat=n=2:v=0:a=1[a]" \
   -map "[v]" -map "[a]" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
   -c:a aac -b:a 192k "$out/red_green.mp4"

# The same sound as WAV and MP3.
ff -f lavfi -i "$tone" -f lavfi -i "$quiet" -filter_complex "[0:a][1:a]concat=n=2:v=0:a=1[a]" -map "[a]" \
   -c:a pcm_s16le "$out/tone.wav"
ff -i "$out/tone.wav" -c:a libmp3lame -b:a 192k "$out/tone.mp3"

# A stereo track (440 Hz) and a 5.1 track whose channel k plays at 0.05 k.
six="0.05*sin(2*PI*660*t)|0.10*sin(2*PI*660*t)|0.15*sin(2*PI*660*t)|0.20*sin(2*PI*660*t)|0.25*sin(2*PI*660*t)|0.30*sin(2*PI*660*t)"
ff -f lavfi -i "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*440*t):s=48000:d=4" \
   -f lavfi -i "aevalsrc=$six:s=48000:d=4:c=5.1" \
   -map 0:a -map 1:a -c:a pcm_s16le "$out/tracks.mkv"

# An MP3 with cover art.
ff -f lavfi -i "color=blue:s=64x64:d=1" -frames:v 1 "$out/cover.png"
ff -i "$out/tone.mp3" -i "$out/cover.png" -map 0:a -map 1:v -c copy -id3v2_version 3 \
   -disposition:v attached_pic "$out/cover.mp3"

# Short clips in layouts the conversion handles differently.
for fmt in yuv422p10le nv21 yuva420p rgb24 yuv420p; do
    ff -f lavfi -i "smptebars=s=320x240:r=25:d=0.2" -pix_fmt "$fmt" -c:v rawvideo "$out/bars_$fmt.nut"
    ff -i "$out/bars_$fmt.nut" -frames:v 1 -sws_flags bicubic+accurate_rnd+full_chroma_int -pix_fmt rgb24 \
       -f rawvideo "$out/bars_$fmt.rgb"
done

# 60 s of a white flash and a 1 kHz beep at the start of every second.
ff -f lavfi -i "color=black:s=640x360:r=25:d=60,drawbox=c=white:t=fill:enable='lt(mod(t,1),0.04)'" \
   -f lavfi -i "aevalsrc=if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=60:c=stereo" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 192k "$out/flash_beep.mp4"

# 3 s of 640x360 25p red with the tone as MPEG-TS, for the stream tests.
ff -f lavfi -i "color=red:s=640x360:r=25:d=3" -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=3" \
   -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 128k -f mpegts "$out/red_tone.ts"

# MPEG-TS whose sound changes on the way: 1 s of stereo 48 kHz MP2, then
# 1 s of mono 44.1 kHz, the tone throughout.
ff -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=1" -c:a mp2 -f mpegts "$out/sound_a.ts"
ff -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t):s=44100:d=1" -c:a mp2 -output_ts_offset 1 -f mpegts "$out/sound_b.ts"
cat "$out/sound_a.ts" "$out/sound_b.ts" > "$out/sound_changes.ts"
rm -f "$out/sound_a.ts" "$out/sound_b.ts"

# Bad files.
: > "$out/empty.mp4"
echo "not a video at all" > "$out/text.mp4"
head -c 40000 "$out/red_green.mp4" > "$out/truncated.mp4"
printf '1\n00:00:00,000 --> 00:00:01,000\nhello\n' > "$out/words.srt"
ff -i "$out/words.srt" -c:s copy "$out/subtitles_only.mkv"
# Pictures past the largest an input takes: one FFmpeg refuses at the
# header, one it reads (17000 x 16, a real frame).
printf 'YUV4MPEG2 W100000 H100000 F25:1 Ip A1:1 C420jpeg\nFRAME\n' > "$out/huge.y4m"
{ printf 'YUV4MPEG2 W17000 H16 F25:1 Ip A1:1 C420jpeg\nFRAME\n'; head -c 408000 /dev/zero; } > "$out/wide.y4m"
# Within the side, past the picture budget: a greyscale PNG of 249 KB
# naming 16000 x 16000.
python3 "$(dirname "$0")/hostile_files.py" wide-png "$out/bomb.png"

echo "$sum" > "$stamp"
