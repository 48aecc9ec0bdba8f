// Macros kept in settings.json stay within the file's cap: ten imports of
// 10,000 steps each (posted from outside, macros_settings.peers.sh) are
// taken, the eleventh is refused with the reason and changes nothing, and
// the settings are written whole; macros_settings.check.sh restarts the
// program on them and finds every setting and all ten macros again.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http}, display: {theme: "Blue"}}));
var posts = 0;
function post(file) {
    var n = ++posts;
    kvn.writeFile("post-" + n + ".req", "http://127.0.0.1:" + peers.http + "/automation/macros " + file);
    waitFor(function () { return kvn.fileExists("post-" + n + ".answer"); }, "the answer to import " + n, 30000);
    var parts = /^(\d+) ([0-9.]+) ([\s\S]*)$/.exec(kvn.readFile("post-" + n + ".answer"));
    return {status: Number(parts[1]), body: parts[3]};
}
function kept() { return JSON.parse(kvn.settings()).ext.macros.macros; }

for (var i = 1; i <= 10; ++i) {
    var answer = post("block.json");
    expectEqual([answer.status, JSON.parse(answer.body).imported], [200, 1], "import " + i + ": " + answer.body);
}
var refused = post("block.json");
kvn.log("the eleventh import: " + refused.status + " " + refused.body);
expectEqual(refused.status, 400, "the eleventh import");
expectEqual(JSON.parse(refused.body).error, "The macros would hold 110000 steps: settings.json keeps at most 100000",
            "the reason");
expectEqual(kept().length, 10, "ten macros kept");
// Written within the store's save delay; read back from the file itself.
waitFor(function () {
    var text = kvn.readFile("data/settings.json");
    return text.indexOf("Block (10)") > 0;
}, "settings.json with the ten macros", 10000);
var bytes = kvn.readFile("data/settings.json").length;
kvn.log("settings.json: " + bytes + " bytes");
expectTrue(bytes < 64 * 1024 * 1024, "settings.json within its reader's cap: " + bytes);
"macros settings ok";
