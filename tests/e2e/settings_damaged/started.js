// One start of settings_damaged.sh: the settings this start read, the
// notice it showed when the case expects one (the file "notice" holds a
// word of it), then the end once the judge outside has read the servers'
// ports (the file "judged").
var settings = JSON.parse(kvn.settings());
var macros = settings.ext.macros && settings.ext.macros.macros ? settings.ext.macros.macros : [];
kvn.log("settings " + JSON.stringify({
    web: settings.web.enabled, port: settings.web.port,
    tcp: settings.web.tcpEnabled, tcpPort: settings.web.tcpPort, callPort: settings.web.callPort,
    macros: macros.map(function (m) { return m.name; }),
    shortcuts: settings.shortcuts.map(function (s) { return s.key + " " + s.fn + " " + s.title; })
}));
if (kvn.fileExists("notice")) {
    var word = kvn.readFile("notice").trim();
    waitFor(function () { return kvn.windows().indexOf(word) >= 0; }, "a notice naming " + word + ": " + kvn.windows());
}
kvn.log("ready");
waitFor(function () { return kvn.fileExists("judged"); }, "the judge outside", 120000);
"ok";
