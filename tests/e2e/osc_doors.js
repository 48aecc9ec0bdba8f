// netns:
// OSC's doors from the LAN (osc_doors.peers.sh, osc_doors/client.py): the
// 12-byte "/kvn/*" and "/kvn/[a-z]*" are refused with "/kvn/error" and
// change nothing (the XML state before and after the same), while the
// read-only pattern "/kvn/p?ng" is answered; with Allowed Senders naming
// only 203.0.113.7, that address (outside every LAN) is answered although
// the web settings are LAN-only, and the LAN address no longer is.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: ports.password, lanOnly: true},
    ext: {osc: {enabled: true, port: ports.osc}}
}));
var refusal = "A pattern reaches only /kvn/ping and /kvn/state: send each other address itself";
waitFor(function () { return kvn.fileExists("phase1.json"); }, "the patterns from the LAN: " + kvn.readFile("client.log"),
        90000);
var first = JSON.parse(kvn.readFile("phase1.json"));
kvn.log("patterns: " + JSON.stringify({pong: first.pong, star: first.star, range: first.range,
                                      readOnly: first.readOnly, exception: first.exception}));
expectEqual(first.exception, undefined, "the controller ran through");
expectEqual(first.pong, [["/kvn/pong", ["Kavren"]]], "a LAN sender is answered");
expectEqual(first.star, [["/kvn/error", ["/kvn/*", refusal]]], "the 12-byte /kvn/*");
expectEqual(first.range, [["/kvn/error", ["/kvn/[a-z]*", refusal]]], "/kvn/[a-z]*");
expectEqual(first.readOnly, [["/kvn/pong", ["Kavren"]]], "the read-only pattern /kvn/p?ng");
expectTrue(first.before.indexOf("<vmix>") === 0, "the XML state before");
expectEqual(first.after, first.before, "the XML state after: nothing changed");
expectEqual(show().fadeToBlack, false, "no fade to black");

kvn.updateSettings(JSON.stringify({ext: {osc: {enabled: true, port: ports.osc, allowedSenders: ["203.0.113.7"]}}}));
kvn.writeFile("senders-listed", "1");
waitFor(function () { return kvn.fileExists("client.json"); }, "the listed sender's findings", 60000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("senders: " + JSON.stringify({listedPong: found.listedPong, listedAgain: found.listedAgain,
                                     unlistedHeard: found.unlistedHeard, exception: found.exception}));
expectEqual(found.exception, undefined, "the controller ran through");
expectEqual(found.listedPong, [["/kvn/pong", ["Kavren"]]], "the listed sender outside the LAN");
expectEqual(found.listedAgain, [["/kvn/pong", ["Kavren"]]], "the listed sender again");
expectEqual(found.unlistedHeard, [], "the LAN sender the list leaves out gets nothing");
"osc doors ok";
