// The TCP API as the README shows it: tcp_api.peers.sh runs
// `printf 'XML\r\n' | nc -q1 127.0.0.1 <port>` five times once the API
// listens; tcp_api.check.sh judges the replies (the greeting, then the
// whole XML state).
var port = JSON.parse(kvn.readFile("test-peers.json")).tcp;
kvn.patchInput(kvn.addInput("Colour", '{"colour":"#FF0000"}'), '{"title":"Over TCP"}');
kvn.updateSettings(JSON.stringify({web: {tcpEnabled: true, tcpPort: port, tcpLanOnly: true}}));
for (var waited = 0; !kvn.fileExists("tcp-done"); waited += 100) {
    if (waited > 60000)
        throw new Error("nc did not finish its five requests");
    kvn.sleep(100);
}
"ok";
