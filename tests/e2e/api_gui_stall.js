// cores: 2
// The GUI thread held on purpose (the gui.stall hook, running as a long
// step of the program's would) for 500 ms, three times, on two cores beside
// a CPU hog, while a caller outside asks /api every 100 ms
// (api_gui_stall.peers.sh). Before each hold the first input gets a new
// name, and the hold begins once an answer has shown it: the state that
// holds it is published. api_gui_stall.check.sh then finds, inside each
// hold, answers asked and given while the GUI thread served nothing, each
// showing that name, each within 50 ms of its own time.
startApiJudge();
kvn.writeFile("load-start", "now");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var key = kvn.addInput("Colour", JSON.stringify({colour: "#204060"}));
function lastTitle() {
    var lines = kvn.readFile("api-marks.txt").split("\n").filter(function (l) { return l; });
    return lines.length ? lines[lines.length - 1].split(" ").slice(3).join(" ") : "";
}
var holds = [];
for (var n = 1; n <= 3; ++n) {
    var title = "Held-" + n;
    expectEqual(kvn.exec("SetInputName", key, title), "", "SetInputName " + title);
    waitFor(function () { return lastTitle() === title; }, "an answer that shows " + title, 10000);
    var held = kvn.hook("gui.stall", "500");
    expectTrue(/^[0-9.]+ [0-9.]+$/.test(held), "the hold's ends: " + held);
    holds.push(held + " " + title);
}
// The answers after the last hold are in before the judge reads them.
var count = kvn.readFile("api-marks.txt").split("\n").length;
waitFor(function () { return kvn.readFile("api-marks.txt").split("\n").length > count + 1; }, "answers after the holds");
kvn.writeFile("holds.txt", holds.join("\n") + "\n");
"gui stall ok";
