// Started by scoreboard_killed.sh, which kills the program while the game
// clock runs: a Scoreboard whose clock was started and saved running.
kvn.updateState(JSON.stringify({inputs: []}));
var key = kvn.addInput("Scoreboard", "{}");
var until = Date.now() + 10000;
function saved() {
    try {
        var show = JSON.parse(kvn.readFile("data/last.kavr")).state;
        var board = show.inputs.filter(function (i) { return i.key === key; })[0];
        return board && board.source.params && board.source.params.clockRunning === true;
    } catch (e) {
        return false;
    }
}
while (!JSON.parse(kvn.route("scoreboard", "/scoreboard/state")).state && Date.now() < until)
    kvn.sleep(50);
var error = kvn.exec("ScoreboardClockStart");
while (!saved() && Date.now() < until)
    kvn.sleep(20);
kvn.log(error === "" && saved() ? "running" : "not running: " + error);
while (true)
    kvn.sleep(100);
