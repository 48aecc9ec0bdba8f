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
// The programme once the overlay's fade is over: blue on the left, the
// bars' green, magenta and red on the right, each within 8, in the very
// picture saved. A read-back may still hold a picture drawn just before the
// fade ended, or catch the overlay in the middle of its picture's update, so
// the script reads until one is whole; red, farthest from the blue beneath,
// is the first to show a fade not quite over.
waitFor(function () { return show().overlays[0].phase === "on"; }, 10000, "the overlay's fade ends");
var want = [[100, 360, "#2040C0"], [600, 100, "#2040C0"], [679, 45, "#0EDE04"], [776, 45, "#AF00B9"],
            [911, 90, "#AE0001"]];
function near(got, colour) {
    return [1, 3, 5].every(function (at, k) { return Math.abs(got[k] - parseInt(colour.substr(at, 2), 16)) <= 8; });
}
var last = "";
try {
    waitFor(function () {
        last = kvn.viewPixels("output", want.map(function (p) { return p[0] + "," + p[1]; }).join(";"),
                              "uyva-over-blue.png");
        var got = last.split(";").map(function (p) { return p.split(",").map(Number); });
        return want.every(function (p, i) { return near(got[i], p[2]); });
    }, 10000, "a whole picture of the overlay");
} catch (e) {
    throw new Error(e.message + ": " + last);
}
want.slice(0, 2).forEach(function (p) { kvn.log("expect-pixel uyva-over-blue.png " + p[0] + "," + p[1] + " " + p[2] + " 8"); });
"ndi fourccs ok";
