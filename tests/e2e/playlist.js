// The play list on the real program: "StartPlayList" over three 1000 ms
// Colour entries changes <active> about every second with
// <playList>True</playList> in /api (curl, playlist.peers.sh), the Output
// follows the colours (ffmpeg reads the saveOutput PNGs: expect-pixel), the
// list stops after its last entry, and "SelectPlayList" finds a name in any
// case or says "PlayList not found: x".
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: port}}));

var requests = 0;
function apiXml() {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-GET-api.png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    return kvn.readFile("resp-" + n + ".txt");
}
function leaf(xml, name) {
    var found = new RegExp("<" + name + ">([^<]*)</" + name + ">").exec(xml);
    return found ? found[1] : null;
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var colours = ["#FF0000", "#00FF00", "#0000FF"];
var keys = colours.map(function (colour) { return kvn.addInput("Colour", JSON.stringify({colour: colour})); });
kvn.exec("CutDirect", keys[2]);
kvn.updateState(JSON.stringify({
    playLists: [{name: "Colours", transition: "Cut",
                 items: keys.map(function (key) { return {input: key, duration: 1000}; })},
                {name: "News", items: []}],
    selectedPlayList: 0,
}));

expectEqual(kvn.exec("StartPlayList"), "", "StartPlayList");
var started = Date.now();
var seen = [];
var xmlWhileRunning = null;
for (var i = 0; i < 3; ++i) {
    waitFor(function () { return show().active === keys[i]; }, 4000, "entry " + (i + 1) + " on air");
    seen.push(Date.now() - started);
    waitFor(function () { return outputIs([[320, 180, colours[i], 12]]); }, "entry " + (i + 1) + " on the Output", 20000);
    expectTrue(kvn.saveOutput("entry-" + (i + 1) + ".png"), "the Output of entry " + (i + 1));
    kvn.log("expect-pixel entry-" + (i + 1) + ".png 320,180 " + colours[i] + " 12");
    if (i === 1)
        xmlWhileRunning = apiXml();
}
kvn.log("entries on air at " + JSON.stringify(seen) + " ms");
expectTrue(seen[1] - seen[0] >= 700 && seen[1] - seen[0] <= 1800, "the second entry after " + (seen[1] - seen[0]) + " ms");
expectTrue(seen[2] - seen[1] >= 700 && seen[2] - seen[1] <= 1800, "the third entry after " + (seen[2] - seen[1]) + " ms");
expectEqual(leaf(xmlWhileRunning, "playList"), "True", "<playList> while it runs");
expectEqual(leaf(xmlWhileRunning, "active"), "2", "<active> of the second entry");
waitFor(function () { return leaf(apiXml(), "playList") === "False"; }, 4000, "the list to stop after its last entry");
expectEqual(show().active, keys[2], "the last entry stays on air");

expectEqual(kvn.exec("SelectPlayList", "", "nEwS"), "", "SelectPlayList in another case");
expectEqual(show().selectedPlayList, 1, "News selected");
expectEqual(kvn.exec("SelectPlayList", "", "x"), "PlayList not found: x", "a missing name");
expectEqual(kvn.exec("StartPlayList"), "", "an empty list starts nothing");
expectEqual(leaf(apiXml(), "playList"), "False", "still stopped");
"playlist ok";
