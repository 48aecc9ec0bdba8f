// netns:
// peers: http
// time-limit: 300
// The operator's web sessions stay the operator's. The operator's page
// (the harness, as Kavren's window) logs in to a site of the http peer: a
// cookie and a localStorage token, which a second page the operator opens
// on the site sees. A controller on the LAN with no login
// (lan_tcp_caller.py over TCP) navigates that second input, then the
// operator's own login input, to a page of the same site, adds an input of
// its own there, and runs a script in its page: none of them sees the
// cookie or the token (each page tells the site what it saw, in the http
// peer's log, and paints blue; magenta had it seen them). Back and Forward
// reopen each page as it was named; saved and opened again, the LAN's page
// still keeps nothing of the operator's, while the operator's pages still
// see the session. A script the LAN runs in the operator's own page reads
// what that page holds (the reach docs/security.md names).
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var site = JSON.parse(kvn.readFile("peers.json")).http.url;
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true,
                                         tcpPort: ports.tcp, tcpLanOnly: true}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

var lan = lanCall;
function call(name, input, value) {
    var query = [];
    if (input)
        query.push("Input=" + input);
    if (value)
        query.push("Value=" + encodeURIComponent(value));
    return "FUNCTION " + name + (query.length ? " " + query.join("&") : "");
}
var ok = "FUNCTION OK Completed";
function page(script) {
    return "<html><body style='margin: 0; background: #FFFF00'><script>" + script + "</script></body></html>";
}
expectTrue(kvn.writeFile("www/login.html", page(
    "document.cookie = 'session=op-secret; max-age=86400; path=/';" +
    "localStorage.setItem('token', 'op-token');" +
    "document.body.style.background = '#00C800';")), "the site's login page");
expectTrue(kvn.writeFile("www/read.html", page(
    "var seen = (document.cookie.indexOf('op-secret') >= 0 ? 'cookie' : '') + (localStorage.getItem('token') ? 'token' : '');" +
    "fetch('/seen?' + location.search.slice(1) + '=' + (seen || 'nothing'))" +
    ".then(function () { document.body.style.background = seen ? '#FF00FF' : '#0000FF'; });")), "the site's other page");

function requests(prefix) {
    return kvn.readFile("peers/http.access.log").split("\n").filter(function (line) {
        return line.indexOf("GET " + prefix) >= 0;
    }).length;
}
function told(what, times) {
    waitFor(function () { return requests(what + " ") >= (times || 1); }, "the site told " + what + ": " +
            kvn.readFile("peers/http.access.log"), 60000);
}
function numberOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0].number; }
function colour(key) { return kvn.viewPixels("Input " + numberOf(key), "320,180").split(",").map(Number); }
function paints(key, hex, what) { waitFor(function () { return nearHex(colour(key), hex, 40); }, what + ": " + colour(key), 60000); }
var browser = {width: 640, height: 360};

// The operator logs in, and the operator's second page sees the session.
var login = kvn.addInput("Browser", JSON.stringify({path: site + "login.html", browser: browser}));
paints(login, "00C800", "the operator logged in");
var second = kvn.addInput("Browser", JSON.stringify({path: site + "read.html?op", browser: browser}));
told("/seen?op=cookietoken");
paints(second, "FF00FF", "the operator's second page sees the session");

// The LAN's pages see nothing of it.
expectEqual(lan(call("BrowserNavigate", "2", site + "read.html?lan")), ok, "the LAN navigates the second input");
told("/seen?lan=nothing");
paints(second, "0000FF", "the LAN's page in the second input");
expectEqual(lan(call("BrowserExecuteScript", "2",
                     "new Image().src = '/script?lan=' + encodeURIComponent(document.cookie + '|' + localStorage.getItem('token'));")),
            ok, "the LAN's script in its page");
told("/script?lan=%7Cnull");
expectEqual(lan(call("AddInput", "", "Browser|" + site + "read.html?added")), ok, "the LAN adds a page");
told("/seen?added=nothing");
expectEqual(lan(call("BrowserNavigate", "1", site + "read.html?same")), ok, "the LAN navigates the login input");
told("/seen?same=nothing");
paints(login, "0000FF", "the LAN's page in the login input");
expectEqual(requests("/seen?lan=cookie") + requests("/seen?added=cookie") + requests("/seen?same=cookie") +
            requests("/seen?lan=token") + requests("/seen?added=token") + requests("/seen?same=token"), 0,
            "no page the LAN named saw the session");
expectEqual(show().inputs[2].source.namedElsewhere, site + "read.html?added", "kept with the input it added");

// Back to the operator's own page, which still holds the session; forward
// to the LAN's, which opens off the record again.
expectEqual(lan(call("BrowserBack", "1")), ok, "back");
paints(login, "00C800", "the operator's login page again");
expectEqual(lan(call("BrowserExecuteScript", "1",
                     "new Image().src = '/script?operator=' + encodeURIComponent(document.cookie + '|' + localStorage.getItem('token'));")),
            ok, "the LAN's script in the operator's own page");
told("/script?operator=session%3Dop-secret%7Cop-token");
expectEqual(lan(call("BrowserForward", "1")), ok, "forward");
told("/seen?same=nothing", 2);
expectEqual(requests("/seen?same=cookie") + requests("/seen?same=token"), 0, "forward, still nothing seen");

// Saved and opened again: the LAN's page keeps nothing of the operator's,
// the operator's page still sees the session.
expectEqual(kvn.exec("BrowserNavigate", "2", site + "read.html?again"), "", "the operator's page in the second input");
told("/seen?again=cookietoken");
expectEqual(kvn.exec("SavePreset", "", work + "/show.kavr"), "", "saved");
expectEqual(kvn.exec("OpenPreset", "", work + "/show.kavr"), "", "opened again");
told("/seen?added=nothing", 2);
told("/seen?again=cookietoken", 2);
expectEqual(requests("/seen?added=cookie") + requests("/seen?added=token"), 0, "reopened, the LAN's page saw nothing");
"web sessions ok";
