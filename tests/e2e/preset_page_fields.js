// A preset made elsewhere is held by whichever field gives an input's
// address: Browser pages from a file given by "source.path", by
// "source.url", and by "url" over a page of the network in "path" (the
// page the loader shows) open held (the card), as does a Video input whose
// "url" names a clip in a hidden folder; a Browser page of the network in
// "url" over a page from a file in "path" shows the network page at once.
// Allowed from this computer, the pages from the file paint themselves.
// peers: http
// time-limit: 180
var work = kvn.readFile("work-folder.txt");
var http = JSON.parse(kvn.readFile("peers.json")).http.url;
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function pageOf(colour) { return "<html><body style='margin: 0; background: " + colour + "'></body></html>"; }
expectTrue(kvn.writeFile("page/page.html", pageOf("#00C800")), "the page from a file");
expectTrue(kvn.writeFile("www/site.html", pageOf("#0000FF")), "the page of the network");
var file = "file://" + work + "/page/page.html";
var browser = {width: 640, height: 360, css: ""};
function input(k, type, source) {
    source.browser = browser;
    return {key: k, type: type, title: k, state: "Running", source: source};
}
var preset = {format: "Kavren-preset", version: "1.0.39", state: {inputs: [
    input("path", "Browser", {path: file}),
    input("url", "Browser", {url: file}),
    input("url over site", "Browser", {url: file, path: http + "site.html"}),
    input("site over page", "Browser", {url: http + "site.html", path: file}),
    input("clip", "Video", {url: work + "/home/.hidden/clip.mp4"})]}};
expectTrue(kvn.writeFile("elsewhere.kavr", JSON.stringify(preset)), "the preset made elsewhere");
expectEqual(kvn.exec("OpenPreset", "", work + "/elsewhere.kavr"), "", "the preset opened");

function numberOf(k) { return show().inputs.filter(function (i) { return i.key === k; })[0].number; }
function pixel(k, point) { return kvn.viewPixels("Input " + numberOf(k), point || "320,180").split(",").map(Number); }
["path", "url", "url over site", "clip"].forEach(function (k) {
    waitFor(function () { return nearHex(pixel(k, "200,600"), "8B0000", 40); }, "the held card on " + k + ": " + pixel(k, "200,600"),
            30000);
});
waitFor(function () { return nearHex(pixel("site over page"), "0000FF", 40); }, "the network page shown at once", 60000);
expectEqual(show().inputs.map(function (i) { return i.source.path; }),
            [file, file, file, http + "site.html", undefined],
            "the pages kept are those the hold judged");

expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed from this computer");
["path", "url", "url over site"].forEach(function (k) {
    waitFor(function () { return nearHex(pixel(k), "00C800", 40); }, "the page from a file on " + k + ": " + pixel(k), 60000);
});
"preset page fields ok";
