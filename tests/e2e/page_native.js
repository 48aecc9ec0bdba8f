// Native code in the host of pages from the network (kvn_fake_page_host in
// its place, by KVN_PAGE_HOST_PROGRAM, confined as that host is) opens the
// engine's files and its own profile, and none of the program's: not the
// data folder, not the user's ~/.ssh, not the program's /proc (another PID
// namespace's), not the display's socket, not root's files.
var work = kvn.readFile("work-folder.txt");
var program = kvn.readFile("/proc/self/stat").split(" ")[0];
var display = (kvn.readFile("/proc/self/environ").split("\0").filter(function (v) { return v.indexOf("DISPLAY=") === 0; })[0] || "DISPLAY=:0")
                  .replace(/^DISPLAY=:?/, "").split(".")[0];
var refused = [work + "/data/settings.json", work + "/home/.ssh/id_kvn", "/proc/" + program + "/environ",
               "/tmp/.X11-unix/X" + display, "/etc/shadow", work + "/data"];
var opened = ["/etc/hosts", "/tmp/home/profile", "/usr/lib/os-release"];
var probe = refused.concat(opened).map(encodeURIComponent).join("|");
var page = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/#probe=" + probe,
                                                   browser: {width: 320, height: 180}}));
function results() {
    var found = {};
    kvn.readFile("data/logs/kavren.log").split("\n").forEach(function (line) {
        var m = /\] probe (\S+): (.*)$/.exec(line) || / probe (\S+): (.*)$/.exec(line);
        if (m)
            found[m[1]] = m[2];
    });
    return found;
}
waitFor(function () { return Object.keys(results()).length === refused.length + opened.length; },
        "the probe's results: " + JSON.stringify(results()), 20000);
var found = results();
kvn.log("probe " + JSON.stringify(found));
refused.forEach(function (path) { expectTrue(found[path] !== "opened", path + " kept from the host: " + found[path]); });
opened.forEach(function (path) { expectEqual(found[path], "opened", path + " the host's own"); });
"page native ok";
