// peers: browser
// netns:
// time-limit: 150
// The guest page in Chromium (tests/browser/call_page.js): the guest link
// of a Video Call input with the password "s3cret", a name and Join; the
// fake camera's four colour bars show on the input, the title becomes the
// guest's name, the page holds the return tracks; closing the tab hangs
// the call up within 2 s.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
function logText() { return kvn.readFile("data/logs/kavren.log"); }

var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
waitFor(function () { return /Kavren Call: (https:\/\/\S+\/call)/.test(logText()); }, "the call server", 20000);
var guestUrl = /Kavren Call: (https:\/\/\S+\/call)/.exec(logText())[1];
kvn.writeFile("browser/link.json", JSON.stringify({link: guestUrl + "?pw=s3cret"}));

// The bars' centres on the input's picture at the production size.
var bars = [[240, "FF0000"], [720, "00FF00"], [1200, "0000FF"], [1680, "FFFFFF"]];
function barsShown() {
    var pixels = kvn.viewPixels("Input " + input(key).number, bars.map(function (b) { return b[0] + ",540"; }).join(";"));
    return pixels.split(";").every(function (p, i) { return nearHex(p.split(",").map(Number), bars[i][1], 48); });
}
var closedAt = 0;
var result = serveBrowser(function (request) {
    if (request.joined) {
        waitFor(function () { return input(key).title === "Bea"; }, "the title Bea: " + input(key).title, 10000);
        waitFor(barsShown, "the four bars on the input: " +
                kvn.viewPixels("Input " + input(key).number, "240,540;720,540;1200,540;1680,540"), 15000);
        kvn.saveView("Input " + input(key).number, "bars.png");
        bars.forEach(function (b) { kvn.log("expect-pixel bars.png " + b[0] + ",540 #" + b[1] + " 48"); });
        kvn.writeFile("browser/judged.json", "{}");
    } else if (request.closing) {
        var took = waitFor(function () { return input(key).title === "Kavren Call"; },
                           "the call hung up when the tab closed", 2500);
        kvn.log("hung up " + took + " ms after the tab began to close");
        closedAt = took;
        kvn.writeFile("browser/closed.json", "{}");
    }
}, 140000);
kvn.log("call page figures " + JSON.stringify(result.figures));
expectEqual(result.figures.received, ["audio:live", "video:live"], "the page holds the return tracks");
expectTrue(logText().indexOf("Kavren Call: guest left") >= 0, "the tab's hang-up reached the service");
"the guest page joined and left";
