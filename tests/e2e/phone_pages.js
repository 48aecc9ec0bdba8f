// peers: browser
// time-limit: 300
// Every page the web server serves, on a phone (tests/browser/phone_pages.js
// in chromium at 390 x 844 and 320 x 640): the show has three cameras, a
// title, web shortcuts, a Scoreboard, a Teleprompter, a rundown and the
// automation's rows, rules and a macro, so that
// each page's main control has something to act on; the scenario judges
// what a tap changed through the program's own documents.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "no port for the web server in peers.json: " + JSON.stringify(peers));

kvn.updateState(JSON.stringify({inputs: []}));
var cameras = ["#C03030", "#30A040", "#3050C0"].map(function (colour, i) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: colour}));
    kvn.patchInput(key, JSON.stringify({title: "Camera " + (i + 1)}));
    return key;
});
var lowerThird = kvn.addInput("Title", "{}");
kvn.patchInput(lowerThird, JSON.stringify({title: "Lower Third", gt: {fields: [
    {name: "Name.Text", type: "Text", value: "Ada Lovelace"}]}}));
var board = kvn.addInput("Scoreboard", "{}");
var prompter = kvn.addInput("Teleprompter", "{}");
waitFor(function () {
    var b = input(board).source.params, p = input(prompter).source.params;
    return b && b.home && p && p.text;
}, "the Scoreboard and Teleprompter defaults", 10000);
kvn.exec("PreviewInput", "1");
kvn.exec("CutDirect", "2");
kvn.updateState(JSON.stringify({ext: {
    rundown: {title: "Evening News", segments: [
        {name: "Opening", duration: 30, input: cameras[0]},
        {name: "Headlines", duration: 20, input: cameras[2]},
        {name: "Close", duration: 10, input: cameras[1]},
    ]},
    autodirector: {rows: [{mic: cameras[0], camera: cameras[1], threshold: -30},
                          {mic: cameras[2], camera: cameras[2], threshold: -40}]},
    ducking: {rules: [{name: "Music under the presenter's voice", triggers: [cameras[0]], targets: [cameras[1]]}]},
}}));
// A macro of one step, for the automation page's list.
expectEqual(kvn.exec("MacroRecordStart", "", "Opening titles with a long name"), "", "a macro recorded");
kvn.exec("PreviewInput", "1");
expectEqual(kvn.exec("MacroRecordStop"), "", "the macro kept");
kvn.updateSettings(JSON.stringify({
    shortcuts: [{id: "take", key: "F1", fn: "Cut", title: "Take", showInWeb: true}],
    web: {enabled: true, port: port, lanOnly: true},
}));

var result = serveBrowser(function (request) {
    if (request.settings)
        kvn.updateSettings(JSON.stringify(request.settings));
}, 280000);
kvn.log("browser figures " + JSON.stringify(result.figures));
"phone pages ok";
