// netns: meet
// time-limit: 90
// The fake meetings of scripts/fake-meetings.sh as a person uses them
// (fake_meetings.peers.sh starts them as the script does): it printed one
// line per service, its link and who is in it with what camera. The Teams
// link is pasted into Teams Setup and joined with Connect, with the
// program's own Teams names (no host table) and nobody driving the fake;
// the participant the input says it shows is one the line names, and that
// participant's camera colour is on the Output.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
var S = "Teams Setup";
var colours = {red: "#FF0000", green: "#00FF00", blue: "#0000FF"};
var printed = {};
kvn.readFile("fake-meetings.out").split("\n").forEach(function (line) {
    var m = /^(Jitsi|Telemost|Teams|MTS Link|Zoom) +(\S+) +(.*)$/.exec(line);
    if (m)
        printed[m[1]] = {link: m[2], people: m[3]};
});
expectEqual(Object.keys(printed).sort(), ["Jitsi", "MTS Link", "Teams", "Telemost", "Zoom"], "a line per service: " +
            kvn.readFile("fake-meetings.out"));
var teams = printed.Teams;
function route() { return JSON.parse(kvn.route("teams")); }

var key = kvn.addInput("Teams");
kvn.openDialog("teamsSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Teams Setup");
kvn.setClipboard(teams.link);
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
expectTrue(kvn.widgetTexts(S).indexOf(teams.link) >= 0, "the link pasted: " + kvn.widgetTexts(S));
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
waitFor(function () { return route().state === "connected"; }, "connected: " + kvn.route("teams"), 30000);
waitFor(function () { return route().inputs[0].participant !== ""; }, "a participant shown: " + kvn.route("teams"), 10000);
var shown = route().inputs[0].participant;
var camera = new RegExp("(^|, )" + shown + " \\((red|green|blue) camera").exec(teams.people);
expectTrue(camera !== null, "the input shows " + shown + ", whose camera the line names: " + teams.people);
var colour = colours[camera[2]];
expectEqual(kvn.exec("CutDirect", key), "", "CutDirect");
waitFor(function () { return outputIs([[640, 360, colour]]); }, shown + "'s " + camera[2] + " camera on the Output", 15000);
expectTrue(kvn.saveView("Output", "output.png"), "the Output's picture");
kvn.log("expect-pixel output.png 640,360 " + colour + " 24");
"ok";
