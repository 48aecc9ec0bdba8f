// netns:
// time-limit: 120
// "Connect to Call" knows the callee by its certificate before it posts the
// password and the offer, against a stand-in callee (call_callee.peers.sh,
// call_callee/callee.py, self-signed, logging every request it reads):
// the first certificate seen for 10.77.0.2:<port> is kept in the settings
// and the join posted to it; once the same address shows another one, or
// a link's fp names another, the call is refused with its reason and the
// callee logs no request with that password; a link naming the new one is
// called and kept.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var hostPort = "10.77.0.2:" + peers.port;
function status(key) { return kvn.hook("call.status", key); }
function requests() {
    if (!kvn.fileExists("callee.jsonl"))
        return [];
    return jsonLines("callee.jsonl").filter(function (r) { return r.method !== undefined; });
}
function posted(password) {
    return requests().filter(function (r) { return r.body.indexOf('"password":"' + password + '"') >= 0; });
}
// Connections that showed that certificate (a look at it ends once the handshake is done).
function shown(which) {
    if (!kvn.fileExists("callee.jsonl"))
        return 0;
    return jsonLines("callee.jsonl").filter(function (r) { return r.tls === which || r.tlsFailed === which; }).length;
}
function pins() { return (JSON.parse(kvn.settings()).ext || {}).callPins || {}; }
function dial(connectId, password) {
    return kvn.addInput("VideoCall", JSON.stringify({call: {tab: "Connect to Call", connectId: connectId,
                                                            connectPassword: password, name: "Kavren B"}}));
}
var refusedText = "Invalid password or no free Kavren Call input — retrying";

// First seen: kept, and the join goes to it.
var first = dial(hostPort, "pw-first");
waitFor(function () { return posted("pw-first").length > 0; }, "the first join at the callee: " + status(first), 30000);
expectEqual(posted("pw-first")[0].path, "/call/join", "the join's path");
waitFor(function () { return status(first) === refusedText; }, "the callee's refusal shown: " + status(first), 10000);
waitFor(function () { return pins()[hostPort] === peers.a; }, "the certificate kept: " + JSON.stringify(pins()), 10000);
kvn.exec("RemoveInput", first);

// The same address with another certificate: refused before any POST.
kvn.writeFile("callee-use-b", "1");
var before = requests().length;
var changed = dial(hostPort, "pw-changed");
var changedText = "The Kavren at " + hostPort + " shows another certificate than before (now SHA-256 " + peers.b +
                  "): nothing was sent. If it made a new one, add fp=<SHA-256> from its link to the address — retrying";
waitFor(function () { return status(changed) === changedText; }, "the changed certificate refused: " + status(changed),
        30000);
var seenB = shown("b");
waitFor(function () { return shown("b") > seenB; }, "a later attempt, shown the new certificate too", 15000);
expectEqual(posted("pw-changed").length, 0, "the callee read no request with that password");
expectEqual(requests().length, before, "nor any other request");
expectEqual(pins()[hostPort], peers.a, "the kept certificate stays");
kvn.exec("RemoveInput", changed);

// A link naming another certificate than the one shown: refused too.
var wrong = dial(hostPort + "/call?fp=" + peers.a, "pw-wrong");
waitFor(function () { return status(wrong).indexOf("is not the one its link names") >= 0; },
        "the link's certificate refused: " + status(wrong), 30000);
expectEqual(status(wrong), "The Kavren at " + hostPort + " is not the one its link names (its certificate is SHA-256 " +
            peers.b + "): nothing was sent — retrying", "its reason");
expectEqual(posted("pw-wrong").length, 0, "the callee read no request with that password");
kvn.exec("RemoveInput", wrong);

// A link naming the new one: called, and kept from now on.
var linked = dial("https://" + hostPort + "/call?pw=pw-linked&fp=" + peers.b.toUpperCase(), "");
waitFor(function () { return posted("pw-linked").length > 0; }, "the join by the link: " + status(linked), 30000);
waitFor(function () { return pins()[hostPort] === peers.b; }, "the new certificate kept: " + JSON.stringify(pins()), 10000);
kvn.exec("RemoveInput", linked);
var sent = JSON.stringify(requests().map(function (r) { return r.body; }));
expectTrue(sent.indexOf("pw-changed") < 0 && sent.indexOf("pw-wrong") < 0, "no refused password ever reached the callee");
"callee check ok";
