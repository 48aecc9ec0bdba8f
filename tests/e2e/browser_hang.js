// A page that loops forever in a script: the watchdog ends its process
// within 18 s of its last answer, the input says so, and the page is loaded
// again.
// peers: http
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function gets(page) {
    return kvn.readFile("peers/http.access.log").split("\n").filter(function (line) {
        return line.indexOf("GET /" + page + " ") >= 0;
    }).length;
}
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
// Pages are grabbed on the GUI thread once a frame: at 25 frames a second a
// loaded machine keeps up with several of them.
kvn.updateSettings('{"display":{"frameRate":"PAL 25p"}}');
kvn.sleep(200);
var page = kvn.addInput("Browser", JSON.stringify({path: base + "hang.html", browser: {width: 640, height: 360}}));
var started = Date.now();
while (gets("hang.html") < 1 && Date.now() - started < 20000)
    kvn.sleep(100);
expectEqual(gets("hang.html"), 1, "the page loaded");
// The watchdog's time runs from the page's last answer: the moment its
// script started looping, not the load, which a loaded machine may leave
// seconds earlier.
started = Date.now();
while (gets("looping.txt") < 1 && Date.now() - started < 20000)
    kvn.sleep(100);
expectEqual(gets("looping.txt"), 1, "the page's script started looping");
var looping = Date.now();
var error;
while (Date.now() - looping < 25000) {
    error = inputOf(page).error;
    if (error)
        break;
    kvn.sleep(200);
}
expectEqual(error, "The page crashed - reloading", "the input's status after the hang");
var restartedMs = Date.now() - looping;
kvn.log("restarted " + restartedMs + " ms after the page stopped answering");
if (restartedMs > 18000 + 1500)
    throw new Error("the hung page was restarted late: " + restartedMs + " ms");
started = Date.now();
while (gets("hang.html") < 2 && Date.now() - started < 10000)
    kvn.sleep(100);
expectEqual(gets("hang.html"), 2, "the page loaded again");
"ok";
