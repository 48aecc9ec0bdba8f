// One start of quit_browser.sh: a Browser input on an animated page of the
// run's HTTP server, put on air, and "ready" once it has delivered pictures;
// the program runs on until the judge outside sends SIGTERM.
var url = kvn.readFile("page-url.txt").trim();
var key = kvn.addInput("Browser", JSON.stringify({path: url, browser: {width: 640, height: 360}}));
expectEqual(kvn.exec("CutDirect", key), "", "the page on air");
waitFor(function () { return sourcePictures(key) >= 25; }, "pictures of the page", 60000);
// The last run stands in for a web-engine thread that never lets the end go.
if (kvn.fileExists("hold-end"))
    expectEqual(kvn.hook("quit.holdEnd", "1"), "ok", "the end held");
kvn.log("ready");
"ok";
