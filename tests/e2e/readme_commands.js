// The command block of the README's first show, typed from a terminal:
// readme_commands.peers.sh runs it against this program; here the show is
// judged once the block has run, and readme_commands.check.sh judges the
// files it left (each answer, the snapshot, the XML over TCP, the take).
var ports = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.http, lanOnly: true,
                                         tcpEnabled: true, tcpPort: ports.tcp, tcpLanOnly: true}}));
waitFor(function () { return kvn.fileExists("readme-done"); }, 90000, "the README's commands to finish");
var state = show();
expectEqual(state.inputs[0].type, "Video", "input 1 is the clip");
expectEqual(state.inputs[1].type, "Title", "input 2 is the title");
expectEqual(state.active, state.inputs[0].key, "the clip is on air");
expectEqual(state.overlays[0].input, state.inputs[1].key, "the title is overlay 1");
var folder = JSON.parse(kvn.settings()).recording.folder;
kvn.writeFile("take-folder.txt", folder);
"ok";
