// /kvn/subscribe from outside (osc_subscribe.peers.sh): oscdump A subscribes
// while reply-to-sender is off, oscdump B after it was switched on. Each
// hears the whole state once, then only what changes: two cuts, between
// feedback ticks that change nothing. osc_subscribe.check.sh judges the
// dumps.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
show().inputs.forEach(function (i) { kvn.exec("RemoveInput", i.key); });
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to input 1");
kvn.updateSettings(JSON.stringify({ext: {osc: {enabled: true, port: ports.osc, replyToSender: false}}}));

var kDump = 3 + 4 * 3 + 2 + 8 + 7;
// oscdump's lines without their time tags.
function lines(name) {
    if (!kvn.fileExists(name))
        return [];
    return kvn.readFile(name).split("\n").filter(function (l) { return l; }).map(function (l) {
        return l.replace(/^[0-9a-f]{8}\.[0-9a-f]{8} /, "");
    });
}
waitFor(function () { return lines("dump-a.txt").length >= kDump; }, "A's dump", 60000);
kvn.sleep(300);  // a few feedback ticks with nothing changed
kvn.updateSettings(JSON.stringify({ext: {osc: {replyToSender: true}}}));
expectEqual(kvn.exec("Cut", green), "", "the cut to input 2");
waitFor(function () { return lines("dump-b.txt").length >= kDump; }, "B's dump", 60000);
kvn.sleep(300);
expectEqual(kvn.exec("Cut", blue), "", "the cut to input 3");
waitFor(function () {
    return lines("dump-a.txt").indexOf("/kvn/active i 3") >= 0 && lines("dump-b.txt").indexOf("/kvn/active i 3") >= 0;
}, "input 3 active at A and B", 10000);
kvn.sleep(300);
"osc subscribe ok";
