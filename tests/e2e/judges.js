// peers: http rtmp srt proxy
// The runner's judges and peers, on what the set-up made: the judges pass
// here and fail in must_fail/, and judges.check.sh talks to every peer.
var peers = JSON.parse(kvn.readFile("peers.json"));
["http", "rtmp", "srt", "proxy"].forEach(function (name) {
    if (!(peers[name] && peers[name].port > 0 && peers[name].url.indexOf(":" + peers[name].port) > 0))
        throw new Error("peers.json has no " + name + ": " + JSON.stringify(peers));
});
kvn.log("expect-pixel red.png 0,0 #FF0000 4");
kvn.log("expect-pixel red.png 63,47 #FF0000 4");
kvn.log("expect-media clip.mp4 stream:0:codec_name=h264");
kvn.log("expect-media clip.mp4 stream:v:0:height=240");
kvn.log("expect-media clip.mp4 format:duration~1.0±0.05");
"judges ok";
