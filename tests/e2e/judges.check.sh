# Every peer answers: the web server (directly and through the proxy), the
# RTMP server and the SRT listener (each records a short stream).
set -eu
test "$(curl -sf "${KVN_PEER_HTTP_URL}hello.txt")" = "hello from the peer"
test "$(curl -sf -x "$KVN_PEER_PROXY_URL" "${KVN_PEER_HTTP_URL}hello.txt")" = "hello from the peer"
grep -q "GET /hello.txt" peers/http.access.log
"$FFMPEG" -nostdin -v error -re -i clip.mp4 -c copy -f flv "$KVN_PEER_RTMP_URL/check"
"$FFMPEG" -nostdin -v error -re -i clip.mp4 -c copy -f mpegts "$KVN_PEER_SRT_URL?pkt_size=1316"
sleep 0.5
test "$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 peers/rtmp/check.flv)" = h264
test "$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 peers/srt.ts | head -n 1)" = 320
echo "every peer answered"
