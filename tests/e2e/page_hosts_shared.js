// peers: http
// time-limit: 300
// Pages from files of one folder share one page host, as pages from the
// network do: eight animated pages of a folder each show in the one host,
// and together they use at most the processes and memory (PSS, from
// /proc, read from outside) of the same eight pages from the network in
// theirs, plus 10 %. A page of another folder gets a host of its own: a
// host draws only the folder it was confined to; so does a page of the
// folder that a caller from elsewhere named.
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var work = kvn.readFile("work-folder.txt");
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var colours = ["FF0000", "00C800", "0000FF", "FFFF00", "FF00FF", "00FFFF", "FF8000", "8000FF"];
var pages = colours.length;

// The processes below the program and their memory, read from outside.
var asked = 0;
function tree() {
    var n = ++asked;
    kvn.writeFile("cpu-ask-" + n, "1");
    waitFor(function () { return kvn.fileExists("cpu-" + n); }, "the page side's processes " + n, 10000);
    return JSON.parse(kvn.readFile("cpu-" + n));
}
function pageHost(key) {
    var text = kvn.hook("browser.pageHost", key);
    return text ? JSON.parse(text) : null;
}
function pixel(key, point) { return kvn.viewPixels("Input " + input(key).number, point).split(",").map(Number); }
// Adds the eight pages of `address`, each waited for in its colour.
function addPages(address, what) {
    var keys = [];
    for (var n = 0; n < pages; ++n) {
        var key = kvn.addInput("Browser", JSON.stringify({path: address + "?n=" + n, browser: {width: 640, height: 360}}));
        waitFor(function () { return nearHex(pixel(key, "50,50"), colours[n], 40); },
                what + " " + n + ": " + pixel(key, "50,50") + " " + (input(key).error || ""), 60000);
        keys.push(key);
    }
    return keys;
}
// The page side once the eight pages have drawn a while: the mean of five readings.
function pageSide(what) {
    kvn.sleep(3000);
    var sum = {below: 0, pssKiB: 0, unread: 0};
    for (var i = 0; i < 5; ++i) {
        var read = tree();
        sum.below += read.below / 5;
        sum.pssKiB += read.pssKiB / 5;
        sum.unread += read.unread;
        kvn.sleep(500);
    }
    kvn.log(what + ": " + sum.below.toFixed(1) + " processes, " + (sum.pssKiB / 1024).toFixed(0) + " MiB PSS");
    return sum;
}
function removeAll(keys, what) {
    var pid = pageHost(keys[0]).pid;
    keys.forEach(function (key) { expectEqual(kvn.exec("RemoveInput", key), "", "RemoveInput " + key); });
    waitFor(function () { return !kvn.fileExists("/proc/" + pid + "/stat"); }, what + ": their host ended", 20000);
    waitFor(function () { return tree().below === 0; }, what + ": nothing left below the program", 20000);
}

var network = addPages(base + "show/page.html", "the page from the network");
var networkSide = pageSide("eight pages from the network");
removeAll(network, "the pages from the network");

var files = addPages("file://" + work + "/www/show/page.html", "the page from a file");
var host = pageHost(files[0]).pid;
files.forEach(function (key, n) { expectEqual(pageHost(key).pid, host, "page " + n + " in the folder's one host"); });
var filesSide = pageSide("eight pages from files of one folder");

// Another folder's page: a host of its own, the first one's pages drawn on.
var other = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/www/other/page.html?n=3",
                                                    browser: {width: 640, height: 360}}));
waitFor(function () { return nearHex(pixel(other, "50,50"), colours[3], 40); }, "the other folder's page", 60000);
expectTrue(pageHost(other).pid !== host, "another folder, another host");
// A page of the folder a caller from elsewhere named: a host of its own,
// apart from the operator's pages and what they keep.
var address = "file://" + work + "/www/show/page.html?n=5";
var named = kvn.addInput("Browser", JSON.stringify({path: address, namedElsewhere: address,
                                                    browser: {width: 640, height: 360}}));
waitFor(function () { return nearHex(pixel(named, "50,50"), colours[5], 40); }, "the page named from elsewhere", 60000);
expectTrue(pageHost(named).pid !== host && pageHost(named).pid !== pageHost(other).pid,
           "the page named from elsewhere in a host of its own");
files.forEach(function (key, n) { expectEqual(pageHost(key).pid, host, "page " + n + " still in its folder's host"); });

// What the eight pages took, read from outside.
if (networkSide.unread + filesSide.unread > 0) {
    "SKIP the page processes' memory cannot be read from here (not root)";
} else {
    expectTrue(filesSide.below <= networkSide.below * 1.1,
               "the processes of eight pages from files: " + filesSide.below + " against " + networkSide.below);
    expectTrue(filesSide.pssKiB <= networkSide.pssKiB * 1.1,
               "the memory of eight pages from files: " + filesSide.pssKiB + " KiB against " + networkSide.pssKiB);
    "page hosts shared ok";
}
