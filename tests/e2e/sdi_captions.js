// The SDI caption codecs on the real program, through their test hooks: an
// output's caption encoder makes 150 frames of CDPs at 29.97 fps, which
// FFmpeg's MacCaption demuxer and CEA-608 decoder read back (sdi_captions.check.sh)
// and the input decoder reads as CEA-608 roll-up and CEA-708 text; a
// hand-made MacCaption file (pop-on, roll-up 3, an extended character)
// decodes in FFmpeg and through the hook to the same screens; timecode and
// camera control values against the bytes and texts they must have.
function hook(name, arg) {
    var answer = kvn.hook(name, JSON.stringify(arg));
    try {
        return JSON.parse(answer);
    } catch (e) {
        throw new Error(name + " answered " + answer);
    }
}

// --- An output's captions, frame by frame.
var encoded = hook("sdi.captions", {texts: ["Hello Kavren", "Second line", "Third"], fps: 29.97, frames: 150});
expectEqual(encoded.cdps.length, 150, "one CDP a frame");
kvn.log("sdi-cdps " + JSON.stringify(encoded.cdps));
var decoded = hook("sdi.captions", {cdps: encoded.cdps});
expectEqual(decoded.CC1, "Second line\nThird", "CC1 rolls up two rows");
expectEqual(decoded.S1, "Hello Kavren\nSecond line\nThird", "service 1 keeps its lines");
expectEqual(decoded.active, ["CC1", "S1"], "active channels");
expectEqual(decoded.errors, undefined, "every CDP parses");
["CC2", "CC3", "CC4", "S2", "S3", "S4", "S5", "S6"].forEach(function (name) {
    expectEqual(decoded[name], "", name + " empty");
});

// --- The hand-made file: the screens of CC1 as the CDPs arrive.
var cdps = [];
kvn.readFile("fixture.mcc").split(/\r?\n/).forEach(function (line) {
    var m = /^\d\d:\d\d:\d\d[:;]\d\d\t6101([0-9A-F]{2})([0-9A-F]+)$/.exec(line);
    if (m) {
        expectEqual(m[2].length, 2 * parseInt(m[1], 16), "the packet length of " + line.substring(0, 11));
        cdps.push(m[2]);
    }
});
expectEqual(cdps.length, 180, "the fixture's frames");
var screens = [], last = "";
for (var k = 1; k <= cdps.length; ++k) {
    var state = hook("sdi.captions", {cdps: cdps.slice(0, k)});
    expectEqual(state.errors, undefined, "fixture CDP " + k);
    if (state.CC1 !== last && state.CC1 !== "")
        screens.push(state.CC1);
    last = state.CC1;
}
expectEqual(screens[0], "Pop-on caption", "the pop-on caption shows at its end of caption");
expectEqual(screens[screens.length - 1], "Frau M\u00fcller\nRoll-up three\nRoll-up four", "three rows roll up");
expectEqual(last, "", "the screen erased at the end");
kvn.log("sdi-fixture-screens " + JSON.stringify(screens));

// --- Timecodes.
expectEqual(hook("sdi.timecode", {frames: 1800, rate: 30, drop: true}).text, "00:01:00;02", "1800 frames at 30 drop");
expectEqual(hook("sdi.timecode", {ms: 3600000, fps: 29.97}),
            {frames: 107892, text: "01:00:00;00", valid: true}, "one hour at 29.97");
expectEqual(hook("sdi.timecode", {text: "24:00:00:00"}).valid, false, "24:00:00:00");
expectEqual(hook("sdi.timecode", {text: "1:2:3"}).valid, false, "1:2:3");
expectEqual(hook("sdi.timecode", {text: "23:59:59;29"}).frames, 2589407, "the last drop-frame of a day");

// --- Camera control.
expectEqual(hook("sdi.camera", {camera: 1, name: "Iris", values: [0.5]}).hex,
            "01 06 00 00 00 03 80 00 00 04 00 00", "camera 1 Iris 0.5");
expectEqual(hook("sdi.camera", {camera: 2, name: "ColorBars", values: [5]}).hex,
            "02 05 00 00 04 04 01 00 05 00 00 00", "camera 2 colour bars 5 s");
expectEqual(hook("sdi.camera", {camera: 1, name: "Apertur", values: [1]}).error,
            "Unknown camera parameter Apertur", "an unknown parameter");
"ok";
