// The production clocks on the real program, read from outside in /api's
// <text> elements (curl, production_clocks.peers.sh): a Title input whose
// params hold {"productionClock": 1} shows the time of day advancing; clock
// 2, an "Event" to an end 30 s away, counts down; "Create Input" (the
// hook behind the Production Clocks window's button) adds "Production
// Clock 1"; params of "1" (a text) or 3 are never written.
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));

var requests = 0;
function apiXml() {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-GET-api.png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    return kvn.readFile("resp-" + n + ".txt");
}
// The first <text> of the input with that key in /api.
function fieldText(xml, key) {
    var input = new RegExp('<input key="' + key + '"[^>]*>([\\s\\S]*?)</input>').exec(xml);
    expectTrue(input, "no input " + key + " in /api");
    var text = /<text [^>]*>([^<]*)<\/text>/.exec(input[1]);
    return text ? text[1] : null;
}
function seconds(text) {
    var parts = text.split(":").map(Number);
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}
function pad(n) { return (n < 10 ? "0" : "") + n; }

var end = new Date(Date.now() + 30000);
kvn.updateSettings(JSON.stringify({ext: {productionClocks: {clocks: [
    {type: "Clock"},
    {type: "Event", eventStart: "00:00:00",
     eventEnd: pad(end.getHours()) + ":" + pad(end.getMinutes()) + ":" + pad(end.getSeconds())},
]}}}));

function clockInput(value) {
    return kvn.addInput("Title", JSON.stringify({path: "timer-timer-centre", params: {productionClock: value}}));
}
var one = clockInput(1);
var two = clockInput(2);
var text = clockInput("1");
var three = clockInput(3);
var made = kvn.hook("showctl.createClockInput", "1");
expectTrue(made, "Create Input made no input");
var created = show().inputs.filter(function (i) { return i.key === made; })[0];
expectEqual(created.title, "Production Clock 1", "the new input's title");
expectEqual(created.type, "Title", "its type");

var before = "";
waitFor(function () { before = apiXml(); return /^\d\d:\d\d:\d\d$/.test(fieldText(before, one) || ""); }, 3000,
        "clock 1's time in the input");
kvn.sleep(2100);
var after = apiXml();
kvn.log("clock 1 " + fieldText(before, one) + " -> " + fieldText(after, one) + ", clock 2 " +
        fieldText(before, two) + " -> " + fieldText(after, two));
var advanced = seconds(fieldText(after, one)) - seconds(fieldText(before, one));
expectTrue(advanced >= 1 && advanced <= 4, "clock 1 advanced by " + advanced + " s");
expectEqual(fieldText(after, made), fieldText(after, one), "the created input shows clock 1");
var left = seconds(fieldText(after, two));
expectTrue(left > 0 && left <= 30, "clock 2 shows " + fieldText(after, two) + " to its end");
expectTrue(seconds(fieldText(before, two)) - left >= 1, "clock 2 counts down");
[text, three].forEach(function (key) {
    expectTrue(!/^\d\d:\d\d:\d\d$/.test(fieldText(after, key) || ""), "the input of params " + key + " was written");
});
"production clocks ok";
