// The NDI input takes every picture layout it knows alike: sources of the
// same bars as BGRX, RGBA, NV12, I420, YV12 and UYVA (ndi_fourccs.peers.sh)
// each show them (ndi_fourccs.check.sh compares the snapshots with ffmpeg's
// bars), and UYVA's alpha lets the colour beneath show where it is clear.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

var codes = ["BGRX", "RGBA", "NV12", "I420", "YV12", "UYVA"];
var keys = {};
codes.forEach(function (code) {
    keys[code] = kvn.addInput("NDI", JSON.stringify({deviceLabel: "FOURCC " + code}));
});
codes.forEach(function (code) {
    waitFor(function () { var i = input(keys[code]); return i.width === 640 && i.height === 360 && i.fps === 25; },
            20000, code + " reports 640x360 at 25");
    expectEqual(kvn.hook("snapshot", "640|" + code + ".jpg|" + input(keys[code]).number), "ok", code + "'s snapshot");
});

// UYVA over blue: clear on the left, the bars on the right.
var blue = kvn.addInput("Colour", '{"colour":"#2040C0"}');
expectEqual(kvn.exec("Cut", blue), "", "blue on air");
expectEqual(kvn.exec("OverlayInput1In", keys.UYVA), "", "UYVA over it");
// Once the overlay's fade is over (the bars' green and magenta within 8 on
// the right), blue shows on the left.
function settled() {
    var got = kvn.outputPixels("679,45;776,45").split(";").map(function (p) { return p.split(",").map(Number); });
    var want = [[0x0E, 0xDE, 0x04], [0xAF, 0x00, 0xB9]];
    return want.every(function (w, i) { return w.every(function (v, k) { return Math.abs(got[i][k] - v) <= 8; }); });
}
try {
    waitFor(settled, 10000, "the overlay's fade ends");
} catch (e) {
    throw new Error(e.message + ": " + kvn.outputPixels("679,45;776,45"));
}
expectOutput("blue through UYVA's clear half", [[100, 360, "#2040C0"], [600, 100, "#2040C0"]]);
"ndi fourccs ok";
