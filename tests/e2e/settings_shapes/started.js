// One start of settings_shapes.sh: the settings this start read (the
// servers' switches and ports, the web login's user, the shortcuts'
// titles), the notice naming what the start found, then the end once the
// judge outside has read the servers' ports (the file "judged").
var settings = JSON.parse(kvn.settings());
var web = settings.web;
kvn.log("settings " + JSON.stringify({
    web: web.enabled, port: web.port, tcp: web.tcpEnabled, tcpPort: web.tcpPort, callPort: web.callPort,
    username: web.username, shortcuts: settings.shortcuts.map(function (s) { return s.title; })
}));
var word = kvn.readFile("notice").trim();
waitFor(function () { return kvn.windows().indexOf(word) >= 0; }, "a notice naming " + word + ": " + kvn.windows());
kvn.log("ready");
waitFor(function () { return kvn.fileExists("judged"); }, "the judge outside", 120000);
"ok";
