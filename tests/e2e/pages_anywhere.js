// peers: http
// lives-in: /tmp
// Kavren run from a folder under /tmp (lives_in.sh), which every page host
// covers with an empty one: the engine's processes start all the same, and
// a page from a file (its style sheet, picture and script) and a page from
// the network (its background and its script's half) each show.
var work = kvn.readFile("work-folder.txt");
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var maps = kvn.readFile("/proc/self/maps");
if (!/ \/tmp\/kvn-lives-[^\/]+\/app\/kavren\n/.test(maps))
    "SKIP the program could not be run from a folder under /tmp here";
else {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
    var size = {width: 1920, height: 1080};
    var fromFile = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/show/page.html", browser: size}));
    var fromNetwork = kvn.addInput("Browser", JSON.stringify({path: base + "net.html", browser: size}));
    function pixel(key, point) { return kvn.viewPixels("Input " + input(key).number, point).split(",").map(Number); }
    [[fromFile, "1000,600", "00C800", "the page from a file: its style sheet"],
     [fromFile, "200,200", "FF0000", "the page from a file: its picture"],
     [fromFile, "700,200", "FFFF00", "the page from a file: its script"],
     [fromNetwork, "400,540", "FF00FF", "the page from the network"],
     [fromNetwork, "1400,540", "00FFFF", "the page from the network: its script"]].forEach(function (c) {
        waitFor(function () { return nearHex(pixel(c[0], c[1]), c[2], 40); }, c[3] + ": " + pixel(c[0], c[1]), 60000);
    });
    [fromFile, fromNetwork].forEach(function (key) {
        expectEqual(JSON.parse(kvn.hook("browser.pageHost", key)).fence, "namespaces", "the host's fence");
    });
    "pages shown from /tmp";
}
