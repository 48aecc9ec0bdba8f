// peers: browser
// netns:
// time-limit: 150
// A guest who leaves (tests/browser/call_leave.js: Chromium on the guest
// link of a Video Call input): Join pressed twice makes one join, the join
// form is hidden during the call, the page's icon is the program's; Leave
// ends the call at once ("guest left", the input idle in its black picture
// and OnCallDisconnected run within a second, read from the XML state by
// the page's side), the input's meter reads exactly 0 within two seconds,
// and the page stops its tracks. The guest is on air when it leaves: a
// toast says so and the Output monitor's alert names the input until it
// leaves the air. A second call ended by the Call Manager's Disconnect:
// "The host ended the call" on the page, its tracks ended and Leave gone.
// No console error on the page.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function count(text) { return logText().split(text).length - 1; }

var W = "Call Manager";
var grey = kvn.addInput("Colour", JSON.stringify({colour: "#404040"}));
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
kvn.patchInput(key, JSON.stringify({triggers: [
    {trigger: "OnCallConnected", function: "SetVolume", value: "100"},
    {trigger: "OnCallDisconnected", function: "SetVolume", value: "50"}]}));
waitFor(function () { return /Kavren Call: (https:\/\/\S+\/call)/.test(logText()); }, "the call server", 20000);
var guestUrl = /Kavren Call: (https:\/\/\S+\/call)/.exec(logText())[1];
kvn.writeFile("browser/input.json", JSON.stringify({key: key}));
kvn.writeFile("browser/link.json", JSON.stringify({link: guestUrl + "?pw=s3cret"}));

var view = "Input " + input(key).number;
var bars = [[240, "FF0000"], [720, "00FF00"], [1200, "0000FF"], [1680, "FFFFFF"]];
function pixels() {
    return kvn.viewPixels(view, bars.map(function (b) { return b[0] + ",540"; }).join(";")).split(";")
        .map(function (p) { return p.split(",").map(Number); });
}
var result = serveBrowser(function (request) {
    if (request.joined) {
        waitFor(function () { return pixels().every(function (p, i) { return nearHex(p, bars[i][1], 48); }); },
                "the guest's bars on the input", 15000);
        expectEqual(count("Kavren Call: Bea joining"), 1, "one join for two presses of Join");
        expectEqual(kvn.exec("CutDirect", key), "", "the guest on air");
        expectEqual(kvn.alert(), "", "no alert while the guest is on air");
        kvn.writeFile("browser/judged.json", "{}");
    } else if (request.left) {
        expectEqual(count("Kavren Call: guest left"), 1, "the page's Leave heard as such");
        waitFor(function () { return pixels().every(function (p) { return nearHex(p, "000000", 8); }); },
                "the idle picture", 5000);
        kvn.saveView(view, "idle.png");
        bars.forEach(function (b) { kvn.log("expect-pixel idle.png " + b[0] + ",540 #000000 8"); });
        var said = "Bea left the call; Input " + input(key).number + " is on air";
        waitFor(function () { return JSON.parse(kvn.hook("toasts", "shown")).indexOf(said) >= 0; },
                "the toast " + said + ": " + kvn.hook("toasts", "shown"), 5000);
        expectEqual(JSON.parse(kvn.hook("toasts", "shown")).filter(function (t) { return t === said; }).length, 1,
                    "one toast for the page's bye and hang-up");
        waitFor(function () { return kvn.alert() === "INPUT " + input(key).number + ": BEA LEFT THE CALL"; },
                "the alert names the input: " + kvn.alert(), 5000);
        expectEqual(kvn.exec("CutDirect", grey), "", "the guest's input off air");
        waitFor(function () { return kvn.alert() === ""; }, "no alert off air: " + kvn.alert(), 5000);
        kvn.writeFile("browser/idle.json", "{}");
    } else if (request.ending) {
        kvn.exec("CallManagerShowHide");
        waitFor(function () { return kvn.click(W, "Disconnect"); }, "Disconnect in the Call Manager", 10000);
    }
}, 140000);
var f = result.figures;
kvn.log("call leave figures " + JSON.stringify(f));
expectEqual(f.joinDisabled, true, "Join disabled while the join runs");
expectEqual(f.formDuringCall, "none", "the join form hidden during the call");
expectEqual(f.icon.slice(0, 2), [200, "image/x-icon"], "the page's icon");
expectTrue(f.idleAfterMs < 1000, "idle with OnCallDisconnected within a second: " + f.idleAfterMs + " ms");
expectTrue(f.meterZeroAfterMs < 2000, "the meter at exactly 0 within two seconds: " + f.meterZeroAfterMs + " ms");
expectEqual(f.faintLevels, [], "no level below -100 dBFS on the way to 0");
expectEqual(f.afterLeave.status, "You left the call", "the page after Leave");
expectTrue(f.tracksInCall === 4 && f.afterLeave.tracks.every(function (t) { return /:ended$/.test(t); }),
           "the page's tracks ended after Leave: " + JSON.stringify(f.afterLeave.tracks));
expectTrue(f.afterHostEnded.tracks.length === 4 &&
           f.afterHostEnded.tracks.every(function (t) { return /:ended$/.test(t); }),
           "the page's tracks ended after the host ended the call: " + JSON.stringify(f.afterHostEnded.tracks));
expectEqual([f.afterHostEnded.leaveShown, f.afterHostEnded.form], [false, "grid"], "Leave gone, the form back");
expectEqual(f.problems, [], "no console error or failed request on the page");
expectEqual(input(key).title, "Kavren Call", "the host's Disconnect ended the call");
"the guest left and the host ended a call";
