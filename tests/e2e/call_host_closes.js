// peers: browser
// netns:
// time-limit: 150
// The host closes a guest's input while the call runs (the guest is
// Chromium on the input's link, tests/browser/call_host_closes.js): the
// page says the call ended, not that its password was wrong or no input
// was free, and its camera and microphone stop.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
function logText() { return kvn.readFile("data/logs/kavren.log"); }

var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
waitFor(function () { return /Kavren Call: (https:\/\/\S+\/call)/.test(logText()); }, "the call server", 20000);
var guestUrl = /Kavren Call: (https:\/\/\S+\/call)/.exec(logText())[1];
kvn.writeFile("browser/link.json", JSON.stringify({link: guestUrl + "?pw=s3cret"}));

var result = serveBrowser(function (request) {
    if (request.joined) {
        waitFor(function () { return input(key) && input(key).title === "Bea"; }, "the guest connected", 15000);
        expectEqual(kvn.exec("RemoveInput", key), "", "the host closes the guest's input");
        expectEqual(input(key), null, "the input gone");
    }
}, 140000);
var f = result.figures;
kvn.log("call host closes figures " + JSON.stringify(f));
expectEqual(f.afterClose.status, "The host ended the call", "the page's status");
expectEqual(f.afterClose.error, "", "no refusal shown");
expectEqual(f.afterClose.form, "grid", "the join form back");
expectTrue(f.afterClose.tracks.length === 4 && f.afterClose.tracks.every(function (t) { return /:ended$/.test(t); }),
           "the page's tracks ended: " + JSON.stringify(f.afterClose.tracks));
expectEqual(f.statuses.indexOf("Invalid password or no free Kavren Call input"), -1,
            "the refusal never shown: " + JSON.stringify(f.statuses));
// Chromium logs the refused call again (403) itself; nothing else.
expectEqual(f.problems.filter(function (p) { return !/responded with a status of 403/.test(p); }), [],
            "no other console error on the page");
"the host closed the guest's input";
