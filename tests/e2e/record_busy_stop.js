// cores: 2
// An 8 s recording at 1080p25 of four 1080p clips (the flash-and-beep clip
// on air, three clips as overlays) on two cores beside a CPU hog of one busy
// thread on each (record_busy_stop.peers.sh): more than the renderer and
// the encoder can do there. What waits for the encoder stays a fraction of
// a second, so the take holds what was on air from the start to the stop
// and its file is finished soon after the stop. record_busy_stop.check.sh
// judges the MP4 from outside: video and sound within a frame of the take,
// the recording finished within 1 s of the stop's answer, the file holding
// what its finished line says, and no gap of more than three frames but in
// a spell the outputs log told.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 8, hwEncoder: false}]}
}));
clipAndOverlays("flash_beep.mp4", ["overlay0.mp4", "overlay120.mp4", "overlay240.mp4"]);

loadedTake(8000);
"record busy stop ok";
