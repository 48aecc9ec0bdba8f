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
expectOutput("blue through UYVA's clear half", [[100, 360, "#2040C0"], [600, 100, "#2040C0"]]);
"ndi fourccs ok";
