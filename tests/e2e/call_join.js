// netns:
// time-limit: 120
// Guests joining over the call API (call_peers/guests.py, aiortc in the
// run's network namespace): the answer and its SDP, the connection, the
// input's title and call record, the triggers, the settings message; the
// hang-up; a guest offering only Constrained Baseline, answered as offered
// and shown the programme; the Host address candidate behind a rejected
// first section; the refusals; two inputs on one password, a replacing guest, a
// removed input and "VideoCallReconnect".
var requests = 0;
function guests(request) {
    var n = ++requests;
    kvn.writeFile("guests/go-" + n + ".json", JSON.stringify(request));
    var done = "guests/done-" + n + ".json";
    waitFor(function () { return kvn.fileExists(done); }, "the guests' answer to " + JSON.stringify(request).slice(0, 80),
            40000);
    var answer = JSON.parse(kvn.readFile(done));
    if (answer.error)
        throw new Error("the guests failed " + request.do + ": " + answer.error + "\n" + kvn.readFile("guests.log"));
    return answer;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function call(key) { return (input(key).source || {}).call || {}; }
function messages(guest) { return guests({do: "messages", guest: guest}).messages; }
function waitForMessage(guest, text) {
    waitFor(function () { return messages(guest).indexOf(text) >= 0; },
            guest + " to receive " + text + ": " + JSON.stringify(messages(guest)), 10000);
}
function volume(key) { return input(key).audio.volume; }

waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var marker = kvn.addInput("Colour", JSON.stringify({colour: "#102030"}));
var first = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
kvn.patchInput(first, JSON.stringify({triggers: [
    {trigger: "OnCallConnected", function: "SetVolume", value: "37"},
    {trigger: "OnCallDisconnected", function: "SetVolume", value: "63"}]}));

// Ada joins: the answer, its SDP, the connection and what the input shows.
var ada = guests({do: "join", guest: "ada", name: "Ada", password: "s3cret", host: "10.77.0.2:9089", wait: true});
expectEqual(ada.status, 200, "Ada's join: " + ada.body);
var answer = JSON.parse(ada.body);
expectEqual(Object.keys(answer), ["host", "id", "ok", "sdp", "settings"], "the answer's members");
expectTrue(typeof answer.id === "string" && answer.ok === true && answer.host.length > 0, "id, ok, host: " + ada.body);
expectEqual(answer.settings, {returnKbps: 1200, type: "settings",
                              video: {fps: 30, height: 720, maxKbps: 1500, width: 1280}}, "the settings");
var sdp = answer.sdp;
kvn.log("Ada's answer:\n" + sdp);
var videoPts = sdp.match(/^m=video \d+ \S+ (.*)$/m)[1].trim().split(" ");
expectEqual(videoPts.length, 1, "one video payload type: " + videoPts);
expectTrue(new RegExp("a=fmtp:" + videoPts[0] + " .*profile-level-id=42e01f").test(sdp) &&
           new RegExp("a=fmtp:" + videoPts[0] + " .*packetization-mode=1").test(sdp), "H.264 42e01f, mode 1");
expectTrue(/a=fmtp:\d+ minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1\r?$/m.test(sdp), "the Opus format");
["transport-cc", "a=rid:", "a=simulcast:", "a=msid:", "a=ssrc-group:"].forEach(function (t) {
    expectTrue(sdp.indexOf(t) < 0, "no " + t + " in the answer");
});
expectEqual((sdp.match(/^a=ssrc:\d+ cname:kavren\r?$/mg) || []).length, 2, "two SSRCs named kavren");
expectTrue(sdp.indexOf("a=candidate:kvn1 1 UDP 1694498815 10.77.0.2 9089 typ srflx raddr 0.0.0.0 rport 0") > 0,
           "the Host address as a candidate");
expectEqual(ada.state, "connected", "aiortc connects");
waitFor(function () { return input(first).title === "Ada"; }, "the title Ada: " + input(first).title);
expectEqual([call(first).connected, call(first).guestName], [true, "Ada"], "the call record");
waitFor(function () { return volume(first) === 37; }, "OnCallConnected ran: " + volume(first));
waitForMessage("ada", JSON.stringify(answer.settings));
expectTrue(logText().indexOf("Kavren Call: Ada joining Kavren Call from 10.77.0.") >= 0, "the join logged");

// Hung up through the API.
var left = guests({do: "post", path: "/call/hangup", body: JSON.stringify({id: answer.id, password: "s3cret"})});
expectEqual([left.status, left.body], [200, "{}"], "the hang-up's answer");
waitFor(function () { return input(first).title === "Kavren Call" && !call(first).connected; }, "the call ended");
waitFor(function () { return volume(first) === 63; }, "OnCallDisconnected ran: " + volume(first));
waitFor(function () { return /Kavren Call: Ada disconnected — video in \d+ pkts .*; return view: \d+ frames/.test(logText()); },
        "the statistics line");
guests({do: "close", guest: "ada"});

// Dee offers only Constrained Baseline video (42e01f, mode 1): the answer
// takes her H.264 as offered, and she decodes the programme.
kvn.exec("ActiveInput", marker);
var dee = guests({do: "join", guest: "dee", name: "Dee", password: "s3cret", profile: "42e01f", wait: true});
expectEqual([dee.status, dee.state], [200, "connected"], "Dee's join: " + dee.body);
var deeSdp = JSON.parse(dee.body).sdp;
var deePt = deeSdp.match(/^m=video \d+ \S+ (\d+)\r?$/m)[1];
expectEqual(deeSdp.split(/\r?\n/).filter(function (l) { return l.indexOf("a=fmtp:" + deePt + " ") === 0; }),
            ["a=fmtp:" + deePt + " level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f"],
            "her one H.264 as she offered it");
waitFor(function () {
    var r = guests({do: "received", guest: "dee"});
    return r.frames >= 30 && r.centre !== null && nearHex(r.centre, "102030", 10);
}, "the programme decoded at Dee: " + JSON.stringify(guests({do: "received", guest: "dee"})), 20000);
function hangUp(joined) {
    var out = guests({do: "post", path: "/call/hangup", body: JSON.stringify({id: JSON.parse(joined.body).id, password: "s3cret"})});
    expectEqual(out.status, 200, "the hang-up");
    waitFor(function () { return !call(first).connected; }, "the call ended");
}
hangUp(dee);
guests({do: "close", guest: "dee"});

// Eve's sound comes first, in PCMU alone: its section is rejected (port 0)
// and the Host address candidate goes on the video section, the first one
// accepted. (aiortc takes no answer with a rejected section: it is read only.)
var eve = guests({do: "join", guest: "eve", name: "Eve", password: "s3cret", host: "10.77.0.2:9089",
                  audio: "audio/PCMU", audioFirst: true, answerOnly: true});
expectEqual(eve.status, 200, "Eve's join: " + eve.body);
var eveSections = JSON.parse(eve.body).sdp.split(/\r?\n(?=m=)/).slice(1);
expectEqual(eveSections.map(function (s) { return s.split(" ", 2).join(" "); }).slice(0, 2), ["m=audio 0", "m=video 9"],
            "the audio rejected, the video taken");
expectTrue(eveSections[0].indexOf("a=candidate") < 0, "no candidate on the rejected section");
expectTrue(eveSections[1].indexOf("a=candidate:kvn1 1 UDP 1694498815 10.77.0.2 9089 typ srflx") > 0,
           "the Host address on the video section: " + eveSections[1]);
hangUp(eve);
guests({do: "close", guest: "eve"});

// Refusals.
function join(extra) {
    var request = {do: "join", guest: "x", name: "X", password: "s3cret"};
    Object.keys(extra).forEach(function (k) { request[k] = extra[k]; });
    var out = guests(request);
    return [out.status, out.body];
}
var refused = '{"error":"Invalid password or no free Kavren Call input","ok":false}';
// Each wrong one past the wait it brings (every address's wrong passwords
// wait longer after 5: call_guessing.js), so that what is judged here is
// the rule of one address.
kvn.hook("logins.clock", "hold");
for (var i = 1; i <= 8; ++i) {
    expectEqual(join({password: "wrong", source: "203.0.113.7", video: null, audio: true}), [403, refused], "failure " + i);
    kvn.hook("logins.clock", "+30000");
}
expectEqual(join({source: "203.0.113.7", video: null}),
            [429, '{"error":"Too many attempts — try again in a minute","ok":false}'], "the 9th whatever the password");
kvn.hook("logins.clock", "");
expectEqual(join({video: "video/VP8"}),
            [400, '{"error":"This browser cannot send H.264 video (required by Kavren Call)","ok":false}'], "VP8 only");
expectEqual(join({video: null, audio: false}),
            [400, '{"error":"The offer contains no audio or video","ok":false}'], "a data channel only");
function raw(body) { var out = guests({do: "post", path: "/call/join", body: body}); return [out.status, out.body]; }
expectEqual(raw('{"password":"s3cret","name":"X"}'), [400, '{"error":"Missing offer","ok":false}'], "no sdp");
expectEqual(raw("[1,2]"), [400, '{"error":"Missing offer","ok":false}'], "an array");
expectEqual(raw("not json"), [400, '{"error":"Bad request","ok":false}'], "not JSON");
expectEqual(raw('{"password":"s3cret","sdp":"v=0\\r\\nnonsense"}')[0], 400, "unparsable SDP");

// Two inputs on one password; a third guest replaces the first.
var second = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
kvn.patchInput(second, JSON.stringify({triggers: [
    {trigger: "OnCallDisconnected", function: "SetVolume", input: marker, value: "11"}]}));
expectEqual(guests({do: "join", guest: "ann", name: "Ann", password: "s3cret", wait: true}).state, "connected", "Ann");
expectEqual(guests({do: "join", guest: "ben", name: "Ben", password: "s3cret", wait: true}).state, "connected", "Ben");
waitFor(function () { return input(first).title === "Ann" && input(second).title === "Ben"; }, "one input each");
expectEqual(guests({do: "join", guest: "cid", name: "Cid", password: "s3cret", wait: true}).state, "connected", "Cid");
waitFor(function () { return input(first).title === "Cid"; }, "Cid takes the first input: " + input(first).title);
waitForMessage("ann", '{"type":"bye"}');
var markerVolume = volume(marker);
kvn.exec("RemoveInput", second);
waitForMessage("ben", '{"type":"away"}');
kvn.exec("VideoCallReconnect", String(input(first).number));
waitForMessage("cid", '{"type":"reconnect"}');
expectEqual(volume(marker), markerVolume, "no trigger of the removed input ran");
"guests joined";
