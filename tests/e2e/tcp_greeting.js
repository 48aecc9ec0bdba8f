// The TCP API as a control surface meets it (tcp_greeting.peers.sh): 50
// connections in a row, each sending "XML" as it connects and dropping its
// first read whole as the greeting. Every first read must be the greeting
// alone, and every connection must then get the whole XML state.
var port = JSON.parse(kvn.readFile("test-peers.json")).tcp;
kvn.patchInput(kvn.addInput("Colour", '{"colour":"#FF0000"}'), '{"title":"Camera 1"}');
kvn.updateSettings(JSON.stringify({web: {tcpEnabled: true, tcpPort: port, tcpLanOnly: true}}));
waitFor(function () { return kvn.fileExists("tcp-client.json"); }, "the surface's 50 connections", 90000);
var found = JSON.parse(kvn.readFile("tcp-client.json"));
kvn.log("surface: " + JSON.stringify(found));
expectEqual(found.error, undefined, "the surface ran through");
expectEqual(found.connections, 50, "connections made");
expectEqual(found.merged, [], "first reads holding more than the greeting");
expectEqual(found.documents, 50, "connections that got the whole XML state");
"50 greetings alone";
