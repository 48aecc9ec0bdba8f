// netns:
// time-limit: 120
// Video Call inputs opened from presets: a vendor preset saved with the
// input paused and one of ours that gives the input no state. Each reads
// "Running" in the XML state and, with an aiortc guest sending a white bar
// that moves on every picture, shows a moving picture: two snapshots of
// the input 200 ms apart differ in their decoded pixels (the check, with
// ffmpeg), twice for each preset.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);

var blue = [0x20, 0x40, 0xC0];
[["paused", "paused.vmix", "pa"], ["nostate", "nostate.kavr", "pb"]].forEach(function (c) {
    var name = c[0];
    expectEqual(kvn.exec("OpenPreset", "", c[1]), "", "OpenPreset " + c[1]);
    var call = show().inputs[0];
    expectEqual(call.type, "VideoCall", name + ": the preset's call input");
    var xml = kvn.hook("stateXml", "");
    expectTrue(new RegExp('<input key="' + call.key + '"[^>]* state="Running"').test(xml),
               name + ": Running in the XML state: " + xml.slice(0, 400));
    var joined = guests({do: "join", guest: name, name: "Mover", password: c[2], colour: blue, moving: true,
                         wait: true});
    expectEqual([joined.status, joined.state], [200, "connected"], name + ": the guest joins: " + joined.body);
    var view = "Input " + call.number;
    // The bar covers an eighth of the width: one of these two points shows the blue.
    waitFor(function () {
        return kvn.viewPixels(view, "60,540;1860,540").split(";").some(function (p) {
            return nearHex(p.split(",").map(Number), "2040C0", 40);
        });
    }, name + ": the guest's picture on the input", 15000);
    for (var n = 1; n <= 2; ++n) {
        kvn.saveView(view, name + "-" + n + "-a.png");
        kvn.sleep(200);  // the picture's own pace is what is judged
        kvn.saveView(view, name + "-" + n + "-b.png");
    }
    guests({do: "close", guest: name});
});
"presets' call inputs run";
