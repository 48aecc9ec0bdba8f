// netns: meet
// time-limit: 90
// The Telemost module's service, functions and "telemost" route against
// the meeting sandbox's fakes (telemost_module.peers.sh): the link forms
// of TelemostJoinMeeting, an answer that is no JSON, an answer that comes
// after a leave, the setup in the saved preset (jq), the waiting room (the
// request every 4 s, the card read by tesseract), admission, A's camera
// (pixels of /snapshot.jpg) and the meeting's mix on every Telemost input,
// a Jitsi meeting beside it, the rating, a lost connection joined again.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
function telemost() { return JSON.parse(kvn.route("telemost")); }
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
var asked = 0;
function fromOutside(what) {
    asked += 1;
    kvn.writeFile("req-" + asked + "-" + what + ".png", "");
    var answer = "resp-" + asked + ".out";
    waitFor(function () { return kvn.fileExists(answer); }, "the answer to " + what, 20000);
    return answer;
}
function lines(file) {
    return jsonLines(file);
}
function requestsFor(number) {
    return lines("telemost-api.jsonl").filter(function (e) {
        return e.path !== undefined && e.path.indexOf("%2Fj%2F" + number + "/") > 0;
    });
}
function near(pixel, hex, tolerance) { return nearHex(pixel.split(",").map(Number), hex, tolerance); }
function showsColour(key, hex) {
    return kvn.viewPixels("Input " + input(key).number, "960,540;480,270;1440,810").split(";").every(function (p) {
        return near(p, hex, 12);
    });
}
function loud(key) { return Number(kvn.postMeters(key).split(",")[0]) > 0.05; }
var invalid = "Value must be a Telemost meeting link (https://telemost.yandex.ru/j/…) or its number";

expectEqual(kvn.exec("TelemostJoinMeeting", "", "1234567"), "No Telemost input", "without an input");
var key = kvn.addInput("Telemost");
expectEqual(kvn.exec("TelemostJoinMeeting", "", "12345"), invalid, "five digits");
expectEqual(kvn.exec("TelemostJoinMeeting", "", "1234567890123456789012"), invalid, "22 digits");
expectEqual(kvn.exec("TelemostJoinMeeting", "", ""), "No meeting link: Value = https://telemost.yandex.ru/j/…", "no link");

// An answer that is no JSON fails the first join at once.
expectEqual(kvn.exec("TelemostJoinMeeting", "", "666666666"), "", "a meeting whose API answers garbage");
waitFor(function () { return telemost().state === "failed"; }, "failed: " + kvn.route("telemost"), 10000);
expectEqual(telemost().text, "Error: Telemost's answer cannot be read", "the garbage text");
expectEqual(telemost().network, "", "no rating");

// Left while the API holds its answer: the late answer is dropped (no
// media server is ever opened for it, judged at the end).
expectEqual(kvn.exec("TelemostJoinMeeting", "", "888888888"), "", "a meeting whose API holds its answer");
waitFor(function () { return requestsFor("888888888").length === 1; }, "the held request", 10000);
expectEqual(telemost().state, "joining", "joining while the answer is held");
expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "leave while held");
kvn.writeFile("telemost-release", "");
waitFor(function () { return lines("telemost-api.jsonl").some(function (e) { return e.answered === "888888888"; }); },
        "the held answer sent", 10000);

// A national variant in upper case is stored as its canonical link.
expectEqual(kvn.exec("TelemostJoinMeeting", "", "TELEMOST.YANDEX.COM/J/7654321"), "", "a national variant");
waitFor(function () { return telemost().state === "connected"; }, "connected: " + kvn.route("telemost"), 15000);
expectEqual(telemost().inputs[0].params.meeting.link, "https://telemost.yandex.com/j/7654321", "stored in lower case");
expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "leave");

// The waiting room.
expectEqual(kvn.exec("TelemostJoinMeeting", "", "123 456-7"), "", "join by number");
waitFor(function () { return telemost().state === "waiting"; }, "waiting: " + kvn.route("telemost"), 10000);
var doc = JSON.parse(kvn.readFile(fromOutside("telemost")));
expectEqual([doc.state, doc.meeting, doc.text], ["waiting", "1234567", "Waiting for the organiser to let Kavren in"],
            "the state document while waiting");
expectTrue(doc.network !== undefined && doc.ktalk === undefined, "network, no ktalk: " + JSON.stringify(doc));
var jitsiDoc = JSON.parse(kvn.readFile(fromOutside("jitsi")));
expectTrue(jitsiDoc.ktalk !== undefined && jitsiDoc.network === undefined, "/jitsi the reverse: " + JSON.stringify(jitsiDoc));
expectEqual(kvn.exec("SavePreset", "", "meeting.kavr"), "", "SavePreset");
kvn.log("expect-jq meeting.kavr [.. | objects | select(.type? == \"Telemost\")][0].source.params.meeting.link == \"https://telemost.yandex.ru/j/1234567\"");
expectEqual(kvn.exec("CutDirect", key), "", "CutDirect");
waitFor(function () { return near(kvn.viewPixels("output", "100,100"), "1F1F22", 8); },
        "the card on the programme: " + kvn.viewPixels("output", "100,100"), 5000);
// Its last word left out: this large, tesseract takes the closing "in" for "tn".
kvn.log("expect-text " + fromOutside("snapshot") + " 40,400,1200,100 Waiting for the organiser to let Kavren");
var first = requestsFor("1234567").length;
waitFor(function () { return requestsFor("1234567").length >= first + 1; }, "asked again while waiting", 6000);
var times = requestsFor("1234567").map(function (e) { return e.t; });
var gap = times[times.length - 1] - times[times.length - 2];
expectTrue(gap > 3.5 && gap < 6.5, "every 4 s: " + gap);  // late only under load
expectEqual(telemost().state, "waiting", "still waiting");
expectEqual(lines("telemost-ws.jsonl").filter(function (e) { return e.open === "/ws/1234567"; }).length, 0,
            "no media server while waiting");

// Admitted: A's camera and the meeting's sound.
kvn.writeFile("telemost-admit", "");
waitFor(function () { return telemost().state === "connected"; }, "admitted: " + kvn.route("telemost"), 10000);
expectEqual(telemost().text, "Connected", "connected");
waitFor(function () { return showsColour(key, "30A050"); },
        "A's colour on the input: " + kvn.viewPixels("Input " + input(key).number, "960,540"), 15000);
var shown = fromOutside("snapshot");  // the input is on the programme since the waiting card
kvn.log("expect-pixel " + shown + " 640,360 #30A050 24");
kvn.log("expect-pixel " + shown + " 200,600 #30A050 24");
waitFor(function () { return loud(key); }, "the meeting's sound on the input: " + kvn.postMeters(key), 10000);
var second = kvn.addInput("Telemost");
expectEqual(kvn.exec("TelemostSelectParticipantByName", second, "Boris"), "", "Boris on the second input");
waitFor(function () { return loud(second); }, "the mix on Boris's input too: " + kvn.postMeters(second), 10000);
// Boris's camera is never sent: his input shows his card.
waitFor(function () { return telemost().inputs.filter(function (i) { return i.key === second; })[0].participant === "Boris"; },
        "Boris on the second input", 5000);
expectTrue(kvn.saveView("Input " + input(second).number, "boris.png"), "saving Boris's card");
kvn.log("expect-text boris.png 60,660,1800,120 Boris");  // the card scaled to the 1920 × 1080 view

// A Jitsi meeting beside it (Alice red, Bob green) touches neither the
// Telemost inputs nor their sound, and Telemost's touches none of its.
var jitsiKey = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Alice"}}));
expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://meet.kavren.test/BarRoom"), "", "a Jitsi meeting beside");
waitFor(function () { return jitsi().state === "connected" && jitsi().inputs[0].frames > 10; },
        "Alice's pictures on the Jitsi input: " + kvn.route("jitsi"), 20000);
expectEqual(jitsi().inputs.map(function (i) { return i.key; }), [jitsiKey], "/jitsi: its input");
expectEqual(jitsi().inputs[0].participant, "Alice", "the Jitsi input shows Alice");
expectTrue(showsColour(jitsiKey, "FF0000"), "Alice's red on the Jitsi input");
expectEqual(jitsi().participants.map(function (p) { return p.name; }).sort(), ["Alice", "Bob"], "Jitsi's roster alone");
expectEqual(telemost().inputs.map(function (i) { return i.key; }).sort(), [key, second].sort(), "/telemost: its inputs");
expectEqual(telemost().participants.map(function (p) { return p.name; }), ["Anna", "Boris"], "Telemost's roster alone");
expectEqual(telemost().state, "connected", "the Telemost meeting goes on");
var before = telemost().inputs.filter(function (i) { return i.key === key; })[0].frames;
waitFor(function () { return telemost().inputs.filter(function (i) { return i.key === key; })[0].frames > before + 10; },
        "Anna's pictures go on", 30000);  // ten more, beside a second meeting on a busy machine
expectTrue(showsColour(key, "30A050") && loud(key), "the Telemost input still shows Anna with the mix");
expectEqual(kvn.exec("JitsiLeaveMeeting"), "", "leave Jitsi");

// Sizes are asked as width and height, the largest of the inputs on a stream.
function slotSizes() {
    var sent = lines("telemost-ws.jsonl").filter(function (e) { return e.in && e.in.indexOf('"setSlots"') >= 0; });
    return sent.length ? JSON.parse(sent[sent.length - 1].in).setSlots.slots.filter(function (x) { return x.width; }) : [];
}
expectEqual(slotSizes(), [{height: 720, width: 1280}], "Anna at 720P");
var large = kvn.addInput("Telemost", JSON.stringify({params: {participant: "Anna", resolution: "1080P"}}));
waitFor(function () { return JSON.stringify(slotSizes()) === '[{"height":1080,"width":1920}]'; },
        "Anna asked at 1920 × 1080: " + JSON.stringify(slotSizes()), 10000);
waitFor(function () { return showsColour(large, "30A050") && loud(large); }, "Anna with the mix on the third input", 10000);

// The server rates the connection as poor.
kvn.writeFile("telemost-poor", "");
waitFor(function () { return telemost().network === "POOR"; }, "the rating: " + kvn.route("telemost"), 10000);
expectEqual(telemost().text, "Connected · Telemost rates Kavren's connection as poor", "the poor text");

// The media server drops the connection: reconnecting, then in again.
var asks = requestsFor("1234567").length;
kvn.writeFile("telemost-drop", "");
waitFor(function () { return telemost().state === "reconnecting"; }, "reconnecting: " + kvn.route("telemost"), 10000);
expectTrue(/^Reconnecting… \(The connection to Telemost was lost/.test(telemost().text), "the text: " + telemost().text);
expectEqual(telemost().network, "", "no rating while reconnecting");
waitFor(function () { return telemost().state === "connected"; }, "connected again: " + kvn.route("telemost"), 15000);
expectEqual(requestsFor("1234567").length, asks + 1, "one request for the way in again");
waitFor(function () { return showsColour(key, "30A050") && loud(key); }, "A with the mix again", 15000);

// A function naming an input of another kind acts on the first Telemost
// input; a name that only begins like one is no function.
var colour = kvn.addInput("Colour");
expectEqual(kvn.exec("TelemostSelectParticipantByName", colour, "Boris"), "", "Boris through a colour input");
waitFor(function () { return telemost().inputs.filter(function (i) { return i.key === key; })[0].participant === "Boris"; },
        "Boris on the first Telemost input: " + kvn.route("telemost"), 5000);
expectEqual(kvn.exec("TelemostNope"), "Function not found: TelemostNope", "not one of the six");
expectEqual(kvn.exec("TelemostMuteSelf"), "", "mute");
expectEqual(telemost().mutedSelf, true, "muted");
expectEqual(kvn.exec("TelemostUnMuteSelf"), "", "unmute");
expectEqual(telemost().mutedSelf, false, "unmuted");
expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "leave");
expectEqual(telemost().state, "idle", "idle");
waitFor(function () { return !loud(key) && !loud(second); }, "no meeting sound after the leave: " + kvn.postMeters(key), 10000);
var opened = lines("telemost-ws.jsonl").filter(function (e) { return e.open !== undefined; }).map(function (e) { return e.open; });
expectEqual(opened.filter(function (p) { return p.indexOf("888888888") >= 0; }), [], "no media server for the dropped answer");
expectTrue(opened.length >= 3, "the media server opened for each join: " + JSON.stringify(opened));
"telemost module: " + telemost().text;
