// The media back end makes its first camera list beside the GUI thread.
// With its plugin registry stuck in a pipe (camera_list_later.setup.sh),
// a Camera input added meanwhile waits for the list, the Add Input
// dialog's Camera page opens at once and says it is looking, the frame
// clock runs on and /api, asked from outside every 100 ms, answers
// (camera_list_later.check.sh). Once the registry arrives
// (camera_list_later.peers.sh) the page lists the rig's camera and the
// input shows its picture, judged by the decoded output.
// env: GST_REGISTRY=gst-registry.bin
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");
expectEqual(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: "rig#usb#1", name: "USB Cam", colour: "#00FF00",
     formats: [{subtype: "YUY2", width: 640, height: 360, fps: 30}]}]})), "ok", "the rig");

function centre() { return kvn.outputPixels("960,540").split(",").map(Number); }
function green(rgb) { return rgb[0] < 40 && rgb[1] > 215 && rgb[2] < 40; }
var dialog = "Input Select";
var from = kvn.readFile("api-times.txt").split("\n").length;
kvn.frameGapsStart();
var cam = kvn.addInput("Camera", JSON.stringify({deviceLabel: "USB Cam"}));
kvn.exec("Cut", cam);
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems(dialog) !== ""; }, 3000, "the dialog opens");
expectTrue(kvn.widgetTexts(dialog).indexOf("Looking for cameras\u2026") >= 0,
           "the page is looking: " + kvn.widgetTexts(dialog));
expectEqual(kvn.comboItems(dialog, 0), "", "no camera listed yet");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 100; }, 20000, "100 ticks");
var gaps = kvn.frameGapsOwn();
expectTrue(Number(gaps.split(",")[0]) < 250, "the frame clock ran on: " + gaps + " (" + kvn.frameGapsList(50) + ")");
expectTrue(!green(centre()), "no camera picture before the list: " + centre());
kvn.writeFile("open-window.txt", from + " " + kvn.readFile("api-times.txt").split("\n").length + "\n");

kvn.writeFile("release-registry", "now");
waitFor(function () { return kvn.comboItems(dialog, 0) === "*USB Cam"; }, 30000,
        "the camera listed: " + kvn.comboItems(dialog, 0));
expectTrue(kvn.widgetTexts(dialog).indexOf("Looking for cameras") < 0, "no longer looking");
waitFor(function () { return green(centre()); }, 10000, "the camera's picture: " + centre());
expectTrue(kvn.saveOutput("camera.png"), "saved camera.png");
kvn.log("expect-pixel camera.png 960,540 #00FF00 24");
"ok";
