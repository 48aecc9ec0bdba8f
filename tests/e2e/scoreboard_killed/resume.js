// Started again by scoreboard_killed.sh with the Last Preset: serves its
// HTTP and TCP ports until the script outside has judged the clock.
var ports = JSON.parse(kvn.readFile("ports.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.web, lanOnly: true, tcpEnabled: true,
                                         tcpPort: ports.tcp, tcpLanOnly: true}}));
kvn.log("serving");
var until = Date.now() + 60000;
while (!kvn.fileExists("judged") && Date.now() < until)
    kvn.sleep(50);
kvn.fileExists("judged") ? "resumed" : "ERROR the clock was never judged";
