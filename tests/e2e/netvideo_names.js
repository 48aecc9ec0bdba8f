// NDI and OMT source names that are not UTF-8 (netvideo_names.peers.sh: a
// sequence cut short in each) are repaired once, where discovery finds
// them: the Add Input page, the input chosen by index, its title, the JSON
// and XML state and the saves all hold the one repaired text (one U+FFFD),
// each input still connects to its source, and twenty saves log nothing
// about texts they had to repair.
var REPAIRED = "\uFFFD";
function logLines() {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) { return l.indexOf("json: the text at") >= 0; });
}
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

expectEqual(kvn.hook("inputselect.refreshMs", "200"), "ok", "the page's refresh");
kvn.openInputSelectModeless("NDI / OMT / Desktop Capture");
var listed = [];
waitFor(function () {
    listed = kvn.listItems("Input Select").split("|").filter(function (n) { return /^(NDI|OMT)  /.test(n); });
    return listed.length === 2;
}, 15000, "both sources on the page: " + kvn.listItems("Input Select"));
expectEqual(listed.sort(), ["NDI  CAM " + REPAIRED + " 1", "OMT  OMT " + REPAIRED + " 2"], "the page's list");
kvn.closeWindows();

var ndi = kvn.addInput("NDI", "{}");
kvn.patchInput(ndi, JSON.stringify({title: "NDI"}));
expectEqual(kvn.exec("NDISelectSourceByIndex", ndi, "1"), "", "the NDI source by index");
var omt = kvn.addInput("OMT", "{}");
kvn.patchInput(omt, JSON.stringify({title: "OMT"}));
waitFor(function () { return kvn.exec("OMTSelectSourceByIndex", omt, "1") === ""; }, 10000, "the OMT source by index");
var names = [["CAM " + REPAIRED + " 1", "CAM " + REPAIRED + " 1"], ["OMT " + REPAIRED + " 2", "OMT " + REPAIRED + " 2"]];
expectEqual([ndi, omt].map(function (k) { return [input(k).source.deviceLabel, input(k).title]; }), names,
            "the sources and titles the show holds");
// Connected by the runtime's own name: the pictures come.
[ndi, omt].forEach(function (k) {
    waitFor(function () { return input(k).width === 320 && input(k).height === 180; }, 20000,
            "the signal of " + input(k).title + ": " + JSON.stringify([input(k).width, input(k).height]));
});
var xml = kvn.hook("stateXml", "");
expectTrue(xml.indexOf('title="CAM ' + REPAIRED + ' 1"') >= 0 && xml.indexOf('title="OMT ' + REPAIRED + ' 2"') >= 0,
           "the XML state's titles");
expectEqual(xml.indexOf(REPAIRED + REPAIRED), -1, "no name drawn with two U+FFFD");

var before = logLines().length;
for (var n = 0; n < 20; ++n)
    expectEqual(kvn.exec("SavePreset", "", "names-" + n + ".kavr"), "", "save " + n);
var saved = JSON.parse(kvn.readFile("names-19.kavr")).state.inputs.map(function (i) { return i.title; });
expectEqual(saved, [names[0][1], names[1][1]], "the titles saved");
expectEqual(logLines().length - before, 0, "lines about texts a save repaired: " + logLines().slice(-2).join(" | "));
"netvideo names ok";
