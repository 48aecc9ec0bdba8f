// peers: browser
// fails-with: the browser scenario failed: .*planted console error
// The browser peer's verdict reaches the run: its scenario
// (tests/browser/browser_judge.js) finds an error in a page's console.
var peers = JSON.parse(kvn.readFile("peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: Number(/:(\d+)\/$/.exec(peers.browser.url)[1])}}));
var deadline = Date.now() + 60000;
while (!kvn.fileExists("browser/result.json") && Date.now() < deadline)
    kvn.sleep(100);
var result = JSON.parse(kvn.readFile("browser/result.json"));
if (!result.ok)
    throw new Error("the browser scenario failed: " + result.error);
"the browser scenario passed";
