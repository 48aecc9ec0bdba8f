# Every peer answers: the web server (directly and through the proxy), the
# RTMP server and the SRT listener (each records a short stream).
set -eu
test "$(curl -sf "${KVN_PEER_HTTP_URL}hello.txt")" = "hello from the peer"
test "$(curl -sf -x "$KVN_PEER_PROXY_URL" "${KVN_PEER_HTTP_URL}hello.txt")" = "hello from the peer"
grep -q "GET /hello.txt" peers/http.access.log
"$FFMPEG" -nostdin -v error -re -i clip.mp4 -c copy -f flv "$KVN_PEER_RTMP_URL/check"
"$FFMPEG" -nostdin -v error -re -i clip.mp4 -c copy -f mpegts "$KVN_PEER_SRT_URL?pkt_size=1316"
# The peers write the streams as they come: read until both hold the clip's video (20 s at most).
probe() { "$FFPROBE" -v error -select_streams v:0 -show_entries "stream=$1" -of csv=p=0 "$2" 2>/dev/null | head -n 1; }
for _ in $(seq 100); do
    [ "$(probe codec_name peers/rtmp/check.flv)" = h264 ] && [ "$(probe width peers/srt.ts)" = 320 ] && break
    sleep 0.2
done
test "$(probe codec_name peers/rtmp/check.flv)" = h264
test "$(probe width peers/srt.ts)" = 320
echo "every peer answered"
