// account: ordinary
// time-limit: 180
// Kavren run as an ordinary account (the runner's "// account:"), with a web
// password, local access allowed and the TCP API on. Native code below the
// host of pages from the network (kvn_fake_page_host in its place, confined
// as it is and not dumpable, as a real host is) calls the program's web port
// (/api?Function=Cut) and its TCP port (FUNCTION Cut) on loopback: refused
// (403, closed), nothing switched; it reads none of the settings, and its
// mounts, environment and command line name neither the data folder nor
// the profile (its profile is a copy, bound in). From a host
// of pages from files no port is reached at all. This user's own program
// (curl, page_account.peers.sh) still calls without a login, before, while
// and after the host runs.
var work = kvn.readFile("work-folder.txt");
var uid = /\nUid:\t(\d+)/.exec(kvn.readFile("/proc/self/status"))[1];
if (uid === "0")
    "SKIP the program runs as root here (an ordinary account cannot reach it)";
else {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
    var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
    var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
    kvn.exec("Cut", red);
    kvn.exec("PreviewInput", blue);
    kvn.updateSettings(JSON.stringify({web: {enabled: true, password: "acc0unt-door", allowLocal: true, lanOnly: false,
                                             tcpEnabled: true, tcpLanOnly: false}}));
    var web = JSON.parse(kvn.settings()).web;
    var asked = 0;
    function ownCall(path) {
        var n = ++asked;
        kvn.writeFile("own-ask-" + n, "http://127.0.0.1:" + web.port + path);
        waitFor(function () { return kvn.fileExists("own-" + n); }, "this user's curl " + n, 30000);
        return kvn.readFile("own-" + n);
    }
    expectEqual(ownCall("/api"), "200", "this user's own program, without a login, before any page");

    function logged(prefix) {
        var found = {};
        kvn.readFile("data/logs/kavren.log").split("\n").forEach(function (line) {
            var m = new RegExp(" " + prefix + " (\\S+): (.*)$").exec(line);
            if (m)
                found[m[1]] = m[2];
        });
        return found;
    }
    function calls(page) {
        var request = encodeURIComponent("GET /api?Function=Cut HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        return page + "#call=" + web.port + "~" + request + "|" + web.tcpPort + "~" + encodeURIComponent("FUNCTION Cut\r\n");
    }
    function waitCalls(what) {
        waitFor(function () { var c = logged("call"); return c[web.port] !== undefined && c[web.tcpPort] !== undefined; },
                what + ": its calls " + JSON.stringify(logged("call")), 30000);
        var c = logged("call");
        kvn.log(what + ": " + JSON.stringify(c));
        return c;
    }

    // The host of pages from the network.
    var page = kvn.addInput("Browser", JSON.stringify({path: calls("http://127.0.0.1:9/calls.html"),
                                                      browser: {width: 320, height: 180}}));
    var found = waitCalls("from the host of pages from the network");
    expectEqual(found[web.port], "HTTP/1.1 403 Forbidden", "the web port");
    expectEqual(found[web.tcpPort], "closed", "the TCP port");
    expectEqual(show().active, red, "nothing switched");
    var settings = [work + "/data/settings.json", work + "/data/settings.json.good", work + "/home/.config/Kavren/settings.json",
                    work + "/data"];
    var probe = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/probe.html#probe=" +
                                                           settings.map(encodeURIComponent).join("|"),
                                                       browser: {width: 320, height: 180}}));
    waitFor(function () { return Object.keys(logged("probe")).length === settings.length; },
            "the probe: " + JSON.stringify(logged("probe")), 30000);
    settings.forEach(function (path) { expectTrue(logged("probe")[path] !== "opened", path + " kept from the host"); });
    // Nothing it reads of itself names the data folder or the profile.
    var named = [work + "/data", work + "/data/browser"];
    var names = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/names.html#names=" +
                                                            named.map(encodeURIComponent).join("|"),
                                                        browser: {width: 320, height: 180}}));
    waitFor(function () { return Object.keys(logged("names")).length === named.length; },
            "where the host finds the names: " + JSON.stringify(logged("names")), 30000);
    named.forEach(function (path) { expectEqual(logged("names")[path], "nowhere", path + " in what the host reads of itself"); });
    kvn.exec("RemoveInput", names);
    expectEqual(ownCall("/api"), "200", "this user's own program, without a login, beside the host");
    kvn.exec("RemoveInput", page);
    kvn.exec("RemoveInput", probe);

    // A host of pages from files: no network at all.
    function callLines() { return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) { return / call \d+: /.test(l); }); }
    var before = callLines().length;
    var files = kvn.addInput("Browser", JSON.stringify({path: calls("file://" + work + "/show/page.html"),
                                                       browser: {width: 320, height: 180}}));
    waitFor(function () { return callLines().length >= before + 2; }, "the file host's calls", 30000);
    callLines().slice(before).forEach(function (line) {
        kvn.log("from the host of pages from files: " + line);
        expectTrue(/ call \d+: refused: /.test(line), "the file host reaches no port: " + line);
    });
    expectEqual(show().active, red, "nothing switched");
    kvn.exec("RemoveInput", files);
    expectEqual(ownCall("/api"), "200", "this user's own program, without a login, after");
    "page hosts of an ordinary account refused";
}
