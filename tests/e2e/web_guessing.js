// netns:
// time-limit: 120
// Web logins guessed from the LAN (web_guessing.peers.sh,
// web_guessing/client.py), the wait's clock held: 2,000 wrong logins from
// one address are judged 5 times (401) and refused unjudged the other
// 1,995 (429 with Retry-After); the right password waits as well and works
// once the wait is over. A crowd of 30 more addresses, 2 wrong logins each:
// past 20 wrong ones in all every address that has not logged in waits,
// the address that has logged in does not; the log names both.
var port = JSON.parse(kvn.readFile("test-peers.json")).web;
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var asked = 0;
function tries(source, login, count) {
    var n = ++asked;
    kvn.writeFile("tries/go-" + n + ".json", JSON.stringify({source: source, login: login, count: count}));
    waitFor(function () { return kvn.fileExists("tries/done-" + n + ".json"); }, "the guesser's tries " + n, 60000);
    var answer = JSON.parse(kvn.readFile("tries/done-" + n + ".json"));
    expectEqual(answer.error, undefined, "the guesser's tries " + n);
    return answer;
}
var right = "admin:pw-of-the-guessing-41";
var wrong = "admin:guess";
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true, password: "pw-of-the-guessing-41",
                                         allowLocal: false}}));
expectTrue(/^\d+$/.test(kvn.hook("logins.clock", "hold")), "the wrong passwords' clock held");
waitFor(function () { return tries("10.77.0.2", "", 1).statuses["401"] === 1; }, "the web server", 10000);

var flood = tries("10.77.0.2", wrong, 2000);
kvn.log("2,000 wrong logins: " + JSON.stringify(flood));
expectEqual(flood.statuses, {401: 5, 429: 1995}, "judged five times, then refused unjudged");
expectEqual([flood.last.body, flood.last.retryAfter], ["Too many wrong passwords: try again in 1 s", "1"],
            "what a refused try reads");
expectTrue(logText().indexOf("Web login: 5 wrong passwords from 10.77.0.2; each further try waits longer, " +
                             "up to 30 s") >= 0, "the log names the address");
expectEqual(tries("10.77.0.2", right, 1).statuses, {429: 1}, "the right password during the wait");
kvn.hook("logins.clock", "+1000");
expectEqual(tries("10.77.0.2", right, 1).statuses, {200: 1}, "the right password once the wait is over");

// 5 wrong ones so far; the crowd's first 15 are judged, the other 45 wait.
var crowd = {};
for (var a = 2; a <= 31; ++a) {
    var got = tries("10.77.40." + a, wrong, 2).statuses;
    Object.keys(got).forEach(function (status) { crowd[status] = (crowd[status] || 0) + got[status]; });
}
kvn.log("the crowd: " + JSON.stringify(crowd));
expectEqual(crowd, {401: 15, 429: 45}, "the crowd's 60 tries");
expectTrue(logText().indexOf("Web login: 20 wrong passwords from the network; each further try of an address that " +
                             "has not logged in waits longer, up to 30 s") >= 0, "the log names the crowd");
expectEqual(tries("10.77.40.32", right, 1).statuses, {429: 1}, "a newcomer waits with the crowd");
expectEqual(tries("10.77.0.2", right, 1).statuses, {200: 1}, "the address that logged in does not");
kvn.hook("logins.clock", "+1000");
expectEqual(tries("10.77.40.32", right, 1).statuses, {200: 1}, "the newcomer once the wait is over");
kvn.hook("logins.clock", "");
"web guessing ok";
