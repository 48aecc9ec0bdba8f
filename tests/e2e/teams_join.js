// netns: meet
// time-limit: 60
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// The Teams module's functions and "teams" route up to the guest token,
// against the sandbox's fake token endpoints (teams_join.peers.sh): the
// token request as the service sees it, a refusal retried after 1.5 s and
// 3 s, a token naming nobody, the visitor token of an organisational link,
// a token server that never answers (the frame clock and the route keep
// pace), leaving, the not-connected card on the programme, and the functions'
// errors. The push channel follows the token (teams_push.js); the call
// follows it in a later build: a joined meeting stays "joining".
function teams() { return JSON.parse(kvn.route("teams")); }
function requests() {
    return jsonLines("teams-fake.jsonl");
}
function answers() {
    return jsonLines("teams-answers.jsonl");
}
function header(request, name) {
    var found = Object.keys(request.headers).filter(function (k) { return k.toLowerCase() === name.toLowerCase(); });
    return found.length ? request.headers[found[0]] : undefined;
}
function knobs(value) { kvn.writeFile("teams-knobs.json", JSON.stringify(value)); }
var forms = "https://teams.kavren.test/meet/<id>?p=<passcode> or https://teamsorg.kavren.test/…";

// Without an input; a name not among the six.
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://teams.kavren.test/meet/12345?p=abc"), "No Teams input", "no input");
expectEqual(kvn.exec("TeamsSelectParticipantByName", "", "Ann"), "No Teams input", "select without an input");
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "leave without an input");
expectEqual(kvn.exec("TeamsMuteSelf"), "", "mute without an input");
expectEqual(kvn.exec("TeamsFoo"), "Function not found: TeamsFoo", "not one of the six");

var colour = kvn.addInput("Colour");
var first = kvn.addInput("Teams");
var second = kvn.addInput("Teams");
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://teams.kavren.test/meet/"),
            "Value must be a meeting link (" + forms + ")", "a meet link without an id");
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://evilteamsorg.kavren.test/meet/1"),
            "Value must be a meeting link (" + forms + ")", "not a Teams host");
expectEqual(kvn.exec("TeamsJoinMeeting", "", ""), "No meeting link: Value = " + forms, "no link");
expectEqual(teams().inputs[0].params.meeting, undefined, "nothing stored");
expectEqual(teams().state, "idle", "nothing started");
expectEqual(requests().length, 0, "nothing asked");

// The guest token: refused, retried after 1.5 s, then 3 s.
expectEqual(kvn.exec("TeamsJoinMeeting", colour, " https://TEAMS.kavren.test/meet/12345?p=abc "), "", "TeamsJoinMeeting");
var doc = teams();
expectEqual([doc.state, doc.meeting, doc.text], ["joining", "12345", "Connecting…"], "joining");
expectEqual(doc.inputs.map(function (i) { return i.params.meeting.link; }),
            ["https://teams.kavren.test/meet/12345?p=***", "https://teams.kavren.test/meet/12345?p=***"],
            "both inputs hold the normalised link (the route masks its passcode)");
waitFor(function () { return teams().state === "reconnecting"; }, "the refusal: " + kvn.route("teams"), 10000);
expectTrue(/^Teams did not let a guest in \(.+\)$/.test(teams().error), "the refusal's text: " + teams().error);
var asked = requests()[0];
expectEqual([asked.method, asked.path, asked.host, asked.body],
            ["POST", "/api/auth/v1.0/authz/consumer/guest", "teams.kavren.test", ""], "the guest token request");
expectEqual([header(asked, "Authorization"), header(asked, "X-Client-UI-Language"),
             header(asked, "ms-teams-authz-type"), header(asked, "Content-Length")],
            ["Bearer ", "en-us", "ExplicitLogin", "0"], "its headers: the word and a space, no token");
waitFor(function () { return requests().length >= 3; }, "two retries", 10000);
// From the refusal going out to the next request coming in.
var times = requests().map(function (r) { return r.t; });
var sent = answers().map(function (r) { return r.t; });
var gaps = [times[1] - sent[0], times[2] - sent[1]];
kvn.log("retry gaps " + JSON.stringify(gaps));
expectTrue(Math.abs(gaps[0] - 1.5) <= 0.4 && Math.abs(gaps[1] - 3) <= 0.4, "retried after 1.5 s, then 3 s: " + gaps);

// A token whose middle names no skype id.
knobs({guest: "nosky"});
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "left");
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://teams.kavren.test/meet/12345?p=abc"), "", "joined again");
waitFor(function () { return teams().error === "Teams gave an unknown guest token"; }, "no skype id: " + kvn.route("teams"), 10000);
expectEqual(teams().state, "reconnecting", "retried");

// An organisational link: the visitor token, then "joining" until the push channel.
var meetup = "https://teamsorg.kavren.test/l/meetup-join/19%3ameeting_abc%40thread.v2/0" +
             "?context=%7b%22Tid%22%3a%22t1%22%2c%22Oid%22%3a%22o1%22%7d";
var before = requests().length;
expectEqual(kvn.exec("TeamsJoinMeeting", second, meetup), "", "the organisational link");
waitFor(function () { return requests().length > before; }, "the visitor token request", 10000);
expectEqual(requests()[before].path, "/api/authsvc/v1.0/authz/visitor", "a visitor token");
waitFor(function () { return answers().length > before; }, "the visitor token", 10000);
kvn.sleep(300);
expectEqual([teams().state, teams().meeting, teams().error], ["joining", "meeting", ""], "a token: still joining");
expectEqual(kvn.exec("TeamsJoinMeeting", "", meetup), "", "the same link again");
kvn.sleep(300);
expectEqual(requests().length, before + 1, "the same link while joining does not start again");

// A token server that never answers: the frame clock and the route keep pace.
knobs({guest: "silence"});
before = requests().length;
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://teams.kavren.test/meet/555"), "", "a silent server");
waitFor(function () { return requests().length > before; }, "the silent server asked", 10000);
kvn.frameGapsStart();
var slowest = 0;
for (var i = 0; i < 10; ++i) {
    var asked0 = Date.now();
    expectEqual(teams().state, "joining", "waiting on the silent server");
    slowest = Math.max(slowest, Date.now() - asked0);
    kvn.sleep(100);
}
var frames = kvn.frameGaps().split(",").map(Number);
kvn.log("beside a silent server: route " + slowest + " ms, frame gaps " + kvn.frameGaps());
expectTrue(frames[1] > 10 && frames[0] < 200 && slowest < 200, "the program keeps pace: " + kvn.frameGaps() + ", " + slowest);

// Leaving: "idle", "Disconnected", and nothing asked any more.
knobs({guest: "403"});
expectEqual(kvn.exec("TeamsJoinMeeting", "", "https://teams.kavren.test/meet/777"), "", "a meeting that refuses");
waitFor(function () { return teams().state === "reconnecting"; }, "refused again", 10000);
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "TeamsLeaveMeeting");
var left = Date.now();
before = requests().length;
expectEqual([teams().state, teams().error, teams().text], ["idle", "Disconnected", "Disconnected"], "left");

// Meanwhile: the card on the programme, the ground and the label.
expectEqual(kvn.exec("PreviewInput", first), "", "PreviewInput");
expectEqual(kvn.exec("Cut"), "", "Cut");
// The snapshot (1280 wide) is taken once the Output shows the card's ground.
waitFor(function () { return outputIs([[30, 30, "#1F1F22", 12], [1890, 1050, "#1F1F22", 12]]); }, "the card on the Output", 20000);
expectEqual(kvn.hook("snapshot", "1280|card.jpg|output"), "ok", "the programme's snapshot");
kvn.log("expect-pixel card.jpg 20,20 #1F1F22 12");
kvn.log("expect-pixel card.jpg 1260,700 #1F1F22 12");
kvn.log("expect-colour card.jpg 400,180,480,190 #4A9BF0 12");
expectEqual(kvn.exec("TeamsSelectParticipantByName", first, ""), "", "follow the first participant");
expectEqual(kvn.exec("TeamsManagerShowHide"), "", "TeamsManagerShowHide");
waitFor(function () { return kvn.windows().split("|").indexOf("Teams Manager") >= 0; },
        "the Teams Manager: " + kvn.windows(), 3000);

while (Date.now() - left < 5000)
    kvn.sleep(100);
expectEqual(requests().length, before, "no request for 5 s after leaving");
"teams join ok";
