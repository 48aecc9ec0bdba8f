// peers: browser
// The Scoreboard input: first the scorekeeper page in chromium
// (tests/browser/scoreboard.js: the hint, the teams, "+3", a team named
// with markup, the action's method, the production state document) while
// this script carries out what it asks; then the functions through the
// route's state document: defaults of an input without params, scoring,
// sports, running clocks, tennis and volleyball rules, and a burst of edits
// whose Last Preset writes scoreboard.peers.sh counts from outside
// (scoreboard.check.sh judges them and last.kavr with jq).
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");

kvn.updateState(JSON.stringify({inputs: []}));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));

function state() {
    return JSON.parse(kvn.route("scoreboard", "/scoreboard/state")).state;
}
function run(fn, value) {
    var answer = kvn.exec(fn, "", value === undefined ? "" : String(value));
    return answer;
}

// The browser first sees the hint: no Scoreboard input yet.
waitFor(function () { return kvn.fileExists("browser/requests/1.json"); }, "the page's first request", 60000);
expectEqual(JSON.parse(kvn.readFile("browser/requests/1.json")), {add: "Scoreboard"}, "the first request");

// A Scoreboard input without params opens as Basketball.
var key = kvn.addInput("Scoreboard", "{}");
expectTrue(key, "a Scoreboard input");
kvn.patchInput(key, JSON.stringify({title: "<img src=x onerror=alert(1)>"}));
waitFor(function () {
    var params = input(key).source.params;
    return params && params.home && params.home.name === "HOME";
}, "the defaults stored in the input");
var first = state();
expectEqual([first.sport, first.clock.text, first.shot.text], ["Basketball", "10:00", "24"], "Basketball defaults");

// The page: what it asks for, until it writes its result.
var result = serveBrowser(function (request) {
    if (request.sport)
        run("ScoreboardSetSport", request.sport);
    if (request.homeName)
        run("ScoreboardSetHomeName", request.homeName);
}, 100000, 1);
expectEqual(state().home.score, 3, "the score the page's +3 set");
run("ScoreboardReset");
run("ScoreboardSetHomeName", "HOME");
run("ScoreboardHomeAdd", 3);
expectEqual(state().home.score, 3, "the home score after +3");

// A running clock falls by about 1000 ms a second.
run("ScoreboardClockStart");
waitFor(function () { return state().clock.running; }, "the clock running");
var before = state().clock.ms;
var from = Date.now();
kvn.sleep(1000);
var fell = before - state().clock.ms;
var passed = Date.now() - from;
kvn.log("the clock fell " + fell + " ms in " + passed + " ms");
expectTrue(Math.abs(fell - passed) < 150, "the clock fell " + fell + " ms in " + passed + " ms");
run("ScoreboardClockStop");

run("ScoreboardSetSport", "SOCCER");
var football = state();
expectEqual([football.sport, football.clock.text, football.clock.down, football.clock.running],
            ["Football", "00:00", false, false], "Football after SOCCER");
run("ScoreboardClockStart");
eventually(function () { expectTrue(state().clock.ms > 200, "the football clock counts up"); });
run("ScoreboardClockStop");

// Tennis: a deuce game, then games to 6-6 and a tie-break won 8-6.
run("ScoreboardSetSport", "Tennis");
run("ScoreboardHomeAdd", 3);
run("ScoreboardAwayAdd", 3);
run("ScoreboardHomeAdd", 1);
expectEqual([state().home.display, state().away.display], ["AD", "40"], "advantage");
run("ScoreboardAwayAdd", 1);
expectEqual([state().home.display, state().away.display], ["40", "40"], "deuce");
run("ScoreboardHomeAdd", 2);
expectEqual(state().home.games, 1, "the deuce game");
run("ScoreboardAwayAdd", 4);
for (var g = 0; g < 4; ++g) {
    run("ScoreboardHomeAdd", 4);
    run("ScoreboardAwayAdd", 4);
}
run("ScoreboardHomeAdd", 4);
run("ScoreboardAwayAdd", 4);
expectTrue(state().tiebreak, "a tie-break at 6-6");
run("ScoreboardHomeAdd", 6);
run("ScoreboardAwayAdd", 6);
run("ScoreboardHomeAdd", 1);
expectEqual(state().history, [], "7-6 in the tie-break wins nothing");
run("ScoreboardHomeAdd", 1);
expectEqual(state().history, [[7, 6]], "the set of the tie-break");

// Volleyball: 25-24 is no set, 26-24 is.
run("ScoreboardSetSport", "Volleyball");
run("ScoreboardHomeAdd", 24);
run("ScoreboardAwayAdd", 24);
run("ScoreboardHomeAdd", 1);
expectEqual(state().history, [], "25-24");
run("ScoreboardHomeAdd", 1);
expectEqual(state().history, [[26, 24]], "26-24 wins the set");

// 20 edits within 100 ms: last.kavr is written at once and once more
// 150 ms later (the watch counts between the two marks).
kvn.sleep(400);
var burstFrom = Date.now();
for (var i = 0; i < 20; ++i)
    run("ScoreboardAwayFoul", 1);
var burst = Date.now() - burstFrom;
kvn.sleep(700);
kvn.log("burst " + burstFrom + " " + (burstFrom + 600) + " took " + burst);
expectTrue(burst < 100, "20 edits took " + burst + " ms");

"scoreboard ok";
