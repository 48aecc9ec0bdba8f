// Run by browser_proxy.check.sh in the program started again with the saved
// proxy: a page of the machine's non-loopback address is loaded through it.
function rgb(text) { return text.split(",").map(Number); }
var site = kvn.readFile("peers/proxyauth.site").trim();
var page = kvn.addInput("Browser", JSON.stringify({path: site + "proxied.html", browser: {width: 640, height: 360}}));
kvn.exec("Cut", page);
kvn.watchView("output", true);
// The first page starts the web engine, which takes seconds on a loaded machine.
var started = Date.now(), c = [0, 0, 0];
while (Date.now() - started < 40000) {
    c = rgb(kvn.viewPixels("output", "960,540"));
    if (c[0] > 230 && c[1] < 25 && c[2] < 25)
        break;
    kvn.sleep(300);
}
if (!(c[0] > 230 && c[1] < 25 && c[2] < 25))
    throw new Error("the proxied page is not on air: " + c.join(","));
"proxied page on air";
