// The HTTP server against clients that do not behave, judged by the client
// of http_hardening.peers.sh from outside: 600 connections from 30 loopback
// addresses that send their bodies a byte every 3 s leave /api answering
// within 1 s; a telestrator member of the wrong type answers 400 with a
// JSON error and a PUT 405; control characters in a function name come
// back escaped instead of cutting the answer short.
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: false, telestrator: true}}));
var result = null;
for (var waited = 0; waited < 90000 && !kvn.fileExists("flood.json"); waited += 100)
    kvn.sleep(100);
if (!kvn.fileExists("flood.json"))
    throw new Error("the client gave no result: " + kvn.readFile("flood.log"));
result = JSON.parse(kvn.readFile("flood.json"));
kvn.log("flood client: " + JSON.stringify(result));
if (result.error)
    throw new Error(result.error);
expectEqual(JSON.stringify(result.cases.mistyped), JSON.stringify([400, '{"error":"\\"action\\" must be a text"}']),
            "a mistyped telestrator member");
expectEqual(result.cases.put[0], 405, "PUT /telestrator/draw");
expectEqual(JSON.stringify(result.cases.nul), JSON.stringify([500, "Function not found: Cut\\x00"]), "Cut%00");
expectEqual(JSON.stringify(result.cases.control), JSON.stringify([500, "Function not found: Cu\\x01t\\x7F"]),
            "Cu%01t%7F");
expectEqual(result.opened >= 600, true, "600 flood connections opened");
result.probes.forEach(function (probe, i) {
    if (probe.status !== 200 || probe.ms >= 1000)
        throw new Error("probe " + (i + 1) + " during the flood: " + JSON.stringify(probe));
});
"http hardening ok";
