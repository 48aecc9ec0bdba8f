// Serial tally lamps on two boards, socat pseudo-terminals beside the
// program (serial_tally.peers.sh) whose bytes land in a.out, b.out and
// b2.out. Input 2 on board a with tally number 5 (pins 4 and 5 in the
// table set here): after a Cut to input 2 the board reads exactly
// "P4=0\nP5=1\n", once it has had its 2 s; moved to board b, board a hears
// its lit pin switched off and board b the lines; board b unplugged and
// plugged in again gets the lamps back within 10 s. serial_tally.check.sh
// compares the bytes again after the run.
var boards = JSON.parse(kvn.readFile("test-peers.json"));
function board(file) { return kvn.readFile(file); }
function expectBoard(file, bytes, ms) {
    try {
        waitFor(function () { return board(file) === bytes; }, file, ms);
    } catch (e) {
        throw new Error(file + " holds " + JSON.stringify(board(file)) + ", not " + JSON.stringify(bytes));
    }
}

if (boards.skip) {
    "SKIP " + boards.skip;
} else {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
    var one = kvn.addInput("Colour", '{"colour":"#FF0000"}');
    var two = kvn.addInput("Colour", '{"colour":"#0000FF"}');
    expectEqual(kvn.exec("Cut", one), "", "Cut to input 1");
    kvn.updateSettings(JSON.stringify({tally: {arduino: [{tally: 5, preview: 4, active: 5}]}}));

    kvn.patchInput(two, JSON.stringify({comPort: boards.a, tallyNumber: 5}));
    var named = Date.now();
    expectEqual(kvn.exec("Cut", two), "", "Cut to input 2");
    expectBoard("a.out", "P4=0\nP5=1\n", 10000);
    expectTrue(Date.now() - named >= 1900, "the board's 2 s: " + (Date.now() - named) + " ms");

    kvn.patchInput(two, JSON.stringify({comPort: boards.b}));
    expectBoard("a.out", "P4=0\nP5=1\nP5=0\n", 5000);
    expectBoard("b.out", "P4=0\nP5=1\n", 10000);

    kvn.hook("snapshotPng", "go-replug-b.png");
    waitFor(function () { return kvn.fileExists("replugged.txt"); }, "board b plugged in again", 10000);
    // The next write finds the old board gone; the port is opened again 5 s
    // later and written 2 s after that.
    expectEqual(kvn.exec("Cut", one), "", "Cut to input 1 again");
    expectBoard("b2.out", "P4=1\nP5=0\n", 10000);
    "ok";
}
