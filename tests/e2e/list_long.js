// A vendor preset whose List holds 165,000 items (12 MB of Videos, every
// file missing): the open and the show it leaves never stall the GUI thread
// (no gap of its own time over 100 ms, the frame clock's), the List panel
// shows every item as rows of a model (its first and last rows found),
// the import report names ten missing files in the log and counts the
// rest, and /api is asked from outside every 100 ms from the open on
// (list_long.peers.sh, judged by list_long.check.sh once the show is in).
var work = kvn.readFile("work-folder.txt");
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");

function apiLines() { return kvn.readFile("api-times.txt").split("\n").length; }
function ownLargest() { return Number(kvn.frameGapsOwn().split(",")[0]); }
kvn.frameGapsStart();
expectEqual(kvn.exec("OpenPreset", "", work + "/long.vmix"), "", "OpenPreset");
var opening = kvn.frameGapsOwn();
kvn.frameGapsStart();
var list = show().inputs.filter(function (i) { return i.type === "List"; })[0];
expectEqual(list.list.items.length, 165000, "the items");
// The panel (its button shows with the first List) follows the new List
// at its next refresh; the first row needs no walk of the others.
waitFor(function () { return kvn.clickTip("", "Show or hide the List input items"); }, "the List items button", 20000);
// A row reads its file's name (here the vendor's path, which names no file
// of this machine), the selected first one marked.
function rowText(item, mark) { return mark + item.path.split("/").pop(); }
var first = rowText(list.list.items[0], "\u25A0  "), last = rowText(list.list.items[164999], "    ");
waitFor(function () { return kvn.listItemAt("", first) !== ""; }, "the first row in the panel: " + first);
waitFor(function () { return kvn.windows().indexOf("vMix Preset Import") >= 0; }, "the import report");
var shown = apiLines();
kvn.sleep(3000);  // the show as it runs, /api asked meanwhile
var after = kvn.frameGapsOwn();
kvn.writeFile("open-window.txt", shown + " " + apiLines() + "\n");
kvn.log("frame gaps of the GUI thread's own: the open " + opening + "; after it " + after);
expectTrue(Number(opening.split(",")[0]) < 100, "the frame clock through the open: " + opening);
expectTrue(Number(after.split(",")[0]) < 100, "the frame clock after the open: " + after);
// Past the judged time: a walk of every row to the last one.
expectTrue(kvn.listItemAt("", last) !== "", "the last row in the panel: " + last);
"ok";
