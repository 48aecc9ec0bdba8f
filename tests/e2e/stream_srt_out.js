// env: KVN_OUTPUTS_STATS=1
// SRT Output 1 with a passphrase: first calling srt-live-transmit, then
// restarted by a latency change, then listening for srt-live-transmit's call,
// then through the program's own libsrt socket (FFmpeg's "srt" hidden), which
// reports loss and round-trip time. stream_srt_out.check.sh reads what the
// receivers got with ffprobe. A moving test signal fills the encoder's bit
// rate, so each leg waits for the bytes the check wants, not for a time.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
function session() {
    var s = JSON.parse(kvn.hook("outputs.stats"));
    return s.length === 1 && s[0].sinks.length === 1 ? s[0] : {sinks: [{}]};
}
function logCount(text) { return kvn.hook("outputs.log").split(text).length - 1; }
function setSrt(patch) {
    var slots = JSON.parse(kvn.settings()).outputs.slots;
    for (var key in patch.slot || {})
        slots[0][key] = patch.slot[key];
    for (var key2 in patch.srt || {})
        slots[0].srtSettings[key2] = patch.srt[key2];
    kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
}
// The check wants more than 50 000 bytes in each receiver's file.
function sends() {
    waitFor(function () { return session().sinks[0].status === "Running" && session().sinks[0].bytes > 80000; },
            20000, "SRT Output 1 sends");
}

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 29.97p"}}));
var signal = kvn.addInput("TestSignal");
expectEqual(kvn.exec("TestSignalPattern", signal, "Zone Plate"), "", "the moving pattern");
expectEqual(kvn.exec("Cut", signal), "", "the cut to the test signal");

expectEqual(kvn.exec("StartSRTOutput"), "No SRT output is enabled (Settings \u25B8 Outputs / NDI / OMT / SRT)",
            "nothing set up");
setSrt({srt: {type: "Caller", hostname: "", port: peers.listen.port, latency: 120, passphrase: "kavren-secret-1",
              keyLength: 16, quality: "Test", codec: "H264", bitrate: 800, audioBitrate: 96, hwEncoder: false,
              lowPower: false}});
expectEqual(kvn.exec("StartSRTOutput", "", "1"),
            "no address to call: enter it in Settings \u25B8 Outputs / NDI / OMT / SRT \u25B8 SRT settings (or choose Listener)",
            "a caller without host");

// Switching SRT on starts it; FFmpeg's srt carries it.
setSrt({slot: {srt: true}, srt: {hostname: "127.0.0.1"}});
sends();
var first = session();
expectEqual(first.target, "srt://127.0.0.1:" + peers.listen.port + " (Caller)", "the shown target");
expectEqual(first.sinks[0].lossPct, -1, "no loss figure through FFmpeg");
waitFor(function () { return logCount("SRT Output 1: connected") >= 1; }, 5000, "the connected line");

setSrt({srt: {latency: 200}});
waitFor(function () { return session().id && session().id !== first.id; }, 10000, "a restart on the latency change");
sends();

setSrt({srt: {type: "Listener", hostname: "", port: peers.call.port}});
waitFor(function () { return session().target === "srt://0.0.0.0:" + peers.call.port + " (Listener)"; }, 10000,
        "the listener");
sends();

setSrt({slot: {srt: false}});
waitFor(function () { return JSON.parse(kvn.hook("outputs.stats")).length === 0; }, 10000, "switched off");
kvn.hook("outputs.hideProtocol", "srt");
setSrt({slot: {srt: true}, srt: {type: "Caller", hostname: "127.0.0.1", port: peers.listen.port}});
waitFor(function () { return kvn.hook("outputs.log").indexOf(" (Caller) via libsrt") >= 0; }, 10000,
        "the libsrt path");
sends();
waitFor(function () { var sink = session().sinks[0]; return sink.lossPct >= 0 && sink.rttMs >= 0; }, 10000,
        "loss and round-trip time through libsrt");
setSrt({slot: {srt: false}});
waitFor(function () { return JSON.parse(kvn.hook("outputs.stats")).length === 0; }, 10000, "switched off again");
kvn.hook("outputs.hideProtocol", "");
expectEqual(kvn.hook("outputs.log").indexOf("kavren-secret-1"), -1, "the passphrase in the log");
"stream_srt_out ok";
