// Teletext subtitles and the SDI packet builders on the real program,
// through their test hooks: an output's teletext encoder makes 100 frames
// of OP-47 packets for page 888 at 25 fps, in Cyrillic and in Latin, which
// libzvbi (through FFmpeg) reads from a DVB teletext stream the check script
// wraps them in (sdi_teletext.check.sh), and the input decoder reads back
// to the same text; the output builders' bytes and the descriptions of
// what they built.
function hook(name, arg) {
    var answer = kvn.hook(name, JSON.stringify(arg));
    try {
        return JSON.parse(answer);
    } catch (e) {
        throw new Error(name + " answered " + answer);
    }
}

// --- Subtitle pages, frame by frame.
[["cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440"], ["latin", "Hello Kavren"]].forEach(function (run) {
    var encoded = hook("sdi.teletext", {page: 888, lines: [run[1]], fps: 25, frames: 100});
    expectEqual(encoded.sdps.length, 100, run[0] + ": one entry a frame");
    expectEqual(encoded.sdps.filter(function (s) { return s !== ""; }).length, run[0] === "cyrillic" ? 3 : 2,
                run[0] + ": the page twice at once, then again at two seconds");
    kvn.log("sdi-sdps-" + run[0] + " " + JSON.stringify(encoded.sdps));
    var decoded = hook("sdi.teletext", {sdps: encoded.sdps, page: 888});
    expectEqual(decoded, {pages: [888], text: run[1]}, run[0] + ": the input's page store");
    expectEqual(hook("sdi.teletext", {sdps: encoded.sdps}).text, run[1], run[0] + ": page 0 is the subtitle page");
});

// --- Output builders, and the descriptions of what they built.
function build(arg) {
    return hook("sdi.build", arg).hex;
}
function describe(did, sdid, hex) {
    return hook("sdi.describe", {did: did, sdid: sdid, hex: hex});
}
var spliceNull = build({kind: "splice", spliceInsertType: 0, messageNumber: 7});
expectEqual(spliceNull, "08 FF FF 00 10 00 00 07 00 00 00 00 01 01 02 00 00", "splice_null, message 7");
var d = describe(0x41, 0x07, spliceNull);
expectEqual([d.name, d.standard, d.group, d.description.text],
            ["SCTE-104 messages", "SMPTE 2010", "ad insertion", "SCTE-104: splice_null"], "splice_null described");

var afd = build({kind: "afd", afd: 10, aspect: 1});
expectEqual(afd, "54 00 00 00 00 00 00 00", "AFD 10 on a 16:9 frame");
expectEqual(describe(0x41, 0x05, afd).description.text, "AFD 10 (16:9 (centre)), coded frame 16:9", "AFD described");

var tally = build({kind: "tally", cameras: [[false, false], [true, false], [false, true]]});
expectEqual(tally, "00 10 02", "camera 2 on programme, 3 on preview");
expectEqual(describe(0x51, 0x52, tally).description.text, "Tally: program 2, preview 3", "tally described");
expectEqual(build({kind: "tally", cameras: [[true, true]]}), "00 03", "a camera on both");

var splice = build({kind: "splice", spliceInsertType: 1, spliceEventId: 5, preRollTime: 4000, breakDuration: 300,
                    autoReturn: true, messageNumber: 1});
expectEqual(describe(0x41, 0x07, splice).description.text,
            "SCTE-104: splice start (normal), event 5, preroll 4000 ms, break 30.0 s, auto return", "splice request described");
var signal = build({kind: "timeSignal", preRollTime: 0, segmentationTypeId: 0x34, segmentationEventId: 9, duration: 60,
                    messageNumber: 2});
expectEqual(describe(0x41, 0x07, signal).description.text,
            "SCTE-104: time_signal, preroll 0 ms; segmentation type 0x34, event 9, 60 s", "time signal described");

// --- Damaged input: a text, never a failure.
expectEqual(describe(0x43, 0x02, "51 15 0C 02 00 00 00 00 00 74 00 01").description.text, "OP-47 SDP: not an SDP",
            "a 12-byte SDP");
expectEqual(describe(0x44, 0x04, "06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00 84 FF FF FF FF").description.items.length,
            1, "a KLV length past the payload");
expectEqual(describe(0x41, 0x07, "08 FF FF 00 1E 00 00 01 00 00 00 00 01 01 01 00 0E 01").description.text,
            "SCTE-104: splice_request", "a cut splice request");
"ok";
