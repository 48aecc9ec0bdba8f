// cores: 2
// A 10 s VC-3 recording in MXF at 1080p25 of a clip on two cores beside a
// CPU hog of one busy thread on each (record_vc3_length.peers.sh), each
// picture's encoding held up longer than a frame (outputs.encodeDelay):
// the DNxHD encoder cannot take every frame, and MXF states no picture
// times of its own. record_vc3_length.check.sh judges the file from
// outside: its video as long as the take, within 0.1 s, a packet a frame.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
    recording: {folder: "rec", filenameFormat: "{0}",
                recorders: [{format: "FFMPEG", ffmpegCodec: "VC-3", filename: "vc3", size: "", frameRate: "",
                             hwEncoder: false}]}
}));
clipAndOverlays("flash_beep.mp4", []);
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoder held up");
loadedTake(10000);
kvn.hook("outputs.encodeDelay", "0");
expectTrue(/DNxHD encoding falls behind: /.test(kvn.hook("outputs.log")), "the encoder fell behind");
"record vc3 length ok";
