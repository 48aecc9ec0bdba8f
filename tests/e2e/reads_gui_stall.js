// cores: 2
// The GUI thread held on purpose (the gui.stall hook, running as a long
// step of the program's would) for 500 ms, three times, on two cores
// beside a CPU hog, while a caller outside asks /api/kavren every 100 ms
// and a control surface asks XML and TALLY in turn as often on the one TCP
// connection it keeps (reads_gui_stall.peers.sh). reads_gui_stall.check.sh
// then finds, inside each hold, answers of each asked and given while the
// GUI thread served nothing, none that waited for a hold to end, and 95 in
// 100 of each within 50 ms of their own time.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port, tcpEnabled: true,
                                         tcpPort: peers.tcp.port}}));
function answers(file) { return kvn.fileExists(file) ? kvn.readFile(file).split("\n").length - 1 : 0; }
waitFor(function () { return answers("kavren-marks.txt") > 0 && answers("tcp-marks.txt") > 0; },
        "the first answers of /api/kavren and of the TCP API", 20000);
kvn.writeFile("load-start", "now");
var holds = [];
for (var n = 1; n <= 3; ++n) {
    // A few answers between the holds, so that each hold's are its own.
    var kavren = answers("kavren-marks.txt"), tcp = answers("tcp-marks.txt");
    waitFor(function () { return answers("kavren-marks.txt") >= kavren + 3 && answers("tcp-marks.txt") >= tcp + 3; },
            "answers before hold " + n, 20000);
    var held = kvn.hook("gui.stall", "500");
    expectTrue(/^[0-9.]+ [0-9.]+$/.test(held), "the hold's ends: " + held);
    holds.push(held);
}
var kavrenEnd = answers("kavren-marks.txt"), tcpEnd = answers("tcp-marks.txt");
waitFor(function () { return answers("kavren-marks.txt") >= kavrenEnd + 3 && answers("tcp-marks.txt") >= tcpEnd + 3; },
        "answers after the holds", 20000);
kvn.writeFile("holds.txt", holds.join("\n") + "\n");
"reads ok";
