// netns:
// time-limit: 120
// The host's side of the relay against a stand-in of it (call_relay/relay.py
// on 127.0.0.1:8090): the first start makes a token (only its sealed form in
// settings.json), registers without "id", stores the Call ID and polls; the
// Web Controller page shows "online" and the Call ID; an aiortc guest joins
// through the relay and connects; a refused Call ID registers again with
// "id"; a 500 shows "offline: maintenance — retrying" and a poll 3 s later;
// with callCloud off nothing more is sent.
var RELAY = "http://127.0.0.1:8090";
// The requests to `path` (all without one) as they arrived, or as they were answered.
function relayed(path, answered) {
    if (!kvn.fileExists("relay/requests.jsonl"))
        return [];
    return kvn.readFile("relay/requests.jsonl").split("\n").filter(function (l) { return l.length > 0; })
        .map(function (l) { return JSON.parse(l); }).filter(function (r) {
            return (!path || r.path === path) && r.event === (answered ? "answered" : "arrived");
        });
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function pageTexts() { return kvn.widgetTexts("Settings"); }
function pageShows(text) { return pageTexts().split("\n").indexOf("QLabel: " + text) >= 0; }
function script(answer) {
    kvn.writeFile("relay/poll-next.json", JSON.stringify(answer));
    waitFor(function () { return !kvn.fileExists("relay/poll-next.json"); }, "a poll to take " + JSON.stringify(answer),
            25000);
}

kvn.updateSettings(JSON.stringify({web: {callCloud: true, callServer: " " + RELAY + "// ", callId: "", callToken: ""}}));
var host = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pr"}}));

// The first start: a token, a registration without "id", the Call ID stored, polls.
waitFor(function () { return relayed("/api/host/poll").length > 0; }, "the first poll: " + JSON.stringify(relayed()),
        15000);
var registration = relayed("/api/host/register")[0];
var token = registration.body.token;
expectTrue(/^[0-9a-f]{64}$/.test(token), "a 64-hex token");
expectEqual(registration.body.id, undefined, "the first registration names no id");
var poll = relayed("/api/host/poll")[0].body;
expectEqual([poll.id, poll.version, poll.token], ["123456789", "1.0.39", token], "the poll's id, version and token");
waitFor(function () {
    return kvn.fileExists("data/settings.json") && kvn.readFile("data/settings.json").indexOf("123456789") >= 0;
}, "the Call ID stored", 15000);
var file = kvn.readFile("data/settings.json");
expectTrue(file.indexOf(token) < 0, "settings.json does not hold the token in the clear");
expectTrue(JSON.parse(file).web.callToken.length > 0, "it holds its sealed form");
expectEqual(JSON.parse(kvn.settings()).web.callId, "123456789", "the Call ID in the settings");
script({status: 200, body: {ok: true, ice: []}});
waitFor(function () { return logText().indexOf("Kavren Call: online with Call ID 123456789 at " + RELAY) >= 0; },
        "online", 10000);

kvn.openSettings("Web Controller");
waitFor(function () { return pageShows("online") && pageShows("123456789"); },
        "the Web Controller page's Call ID and state: " + pageTexts(), 5000);

// A guest through the relay: its join in a poll, the answer through "/api/host/reply".
var joined = guests({do: "join", guest: "ada", name: "Ada", relay: RELAY, id: "123456789", password: "pr",
                     wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "Ada joins through the relay: " + joined.body);
var replied = relayed("/api/host/reply")[0].body;
expectEqual(relayed("/api/join", true)[0].status, 200, "the guest's join answered 200");
expectTrue(/^r\d+$/.test(replied.rid), "the reply names the join's rid: " + replied.rid);
expectEqual([replied.status, typeof replied.body.sdp, replied.id, replied.token], [200, "string", "123456789", token],
            "the reply's status, answer and credentials");
waitFor(function () { return input(host).title === "Ada"; }, "Ada's input connected", 10000);

// A refused Call ID: a warning, and a registration that asks for it again.
script({status: 404, body: {error: "expired"}});
waitFor(function () { return relayed("/api/host/register").length === 2; }, "a second registration", 10000);
expectEqual(relayed("/api/host/register")[1].body.id, "123456789", "the second registration asks for the Call ID");
expectTrue(logText().indexOf(
    "Kavren Call: the call server refused Call ID 123456789 - expired - registering it again") >= 0, "the warning");

// Maintenance: offline, and the next poll 3 s later.
script({status: 500, body: {error: "maintenance"}});
waitFor(function () { return pageShows("offline: maintenance — retrying"); }, "offline: " + pageTexts(), 5000);
var failed = relayed("/api/host/poll", true).filter(function (r) { return r.status === 500; })[0];
var later = function () { return relayed("/api/host/poll").filter(function (r) { return r.t > failed.t; }); };
waitFor(function () { return later().length > 0; }, "a poll after the failure", 10000);
kvn.log("the retry came " + (later()[0].t - failed.t).toFixed(2) + " s after the failure");
expectTrue(later()[0].t - failed.t >= 2.5, "the retry about 3 s later, not at once: " + (later()[0].t - failed.t));

// Off: the state reads "off" and nothing more reaches the relay.
kvn.updateSettings(JSON.stringify({web: {callCloud: false}}));
waitFor(function () { return pageShows("off"); }, "off: " + pageTexts(), 5000);
var count = relayed().length;
kvn.addInput("VideoCall", "{}");
kvn.sleep(1500);  // an absence: two ticks of the call service and a production change
expectEqual(relayed().length, count, "no request once off");
"the relay checked";
