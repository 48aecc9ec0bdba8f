// What other programs see of camera 1 through kavren-vcam
// (virtual_camera_reader.peers.sh runs it): no sender, a clear message; a
// bad camera number, a usage error; then the program feeds camera 1 from a
// red programme at "HD720": five pictures read as raw BGR, one as PNG; a reader that
// stays dims the last picture at once when StopVirtualCamera clears the
// sender's flag, lets the frame buffer go (its files are gone) so that a
// new sender can make the camera, and is live again once it does.
// virtual_camera_reader.check.sh decodes the pictures with ffmpeg.
var asked = {};
function ask(action) {
    var n = asked[action] = (asked[action] || 0) + 1;
    var done = "done-" + action + ".txt";
    if (n > 1 && kvn.fileExists(done))
        kvn.writeFile(done, "");  // a repeated question waits for its new answer
    kvn.writeFile("go-" + action + ".png", "");
    waitFor(function () { return kvn.fileExists(done) && kvn.readFile(done) !== ""; }, 30000, "the peer to " + action);
    var text = kvn.readFile(done);
    if (action === "files")
        kvn.writeFile(done, "");
    return text;
}
function lines() {
    return jsonLines("follow.json");
}
function kinds() { return lines().map(function (l) { return l.kind; }).join(" "); }

var none = ask("nosender").split("\n");
expectEqual(none[0], "1", "a reader without a sender fails");
expectTrue(none[1].indexOf("Kavren Video 1 has no sender") >= 0, "and says why: " + none[1]);
expectEqual(ask("usage-7").split("\n")[0], "2", "camera 7 is a usage error");
expectEqual(ask("usage-x").split("\n")[0], "2", "camera x is a usage error");

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[0].resolution = "HD720";
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectOutput("the red programme", [[960, 540, "#FF0000"]]);
expectEqual(kvn.exec("StartVirtualCamera", "", "1"), "", "camera 1 starts");
expectEqual(ask("five").split("\n")[0], "0", "five pictures read");
var png = ask("png").split("\n");
expectEqual(png[0], "0", "one picture written as PNG: " + png.slice(1).join(" "));

ask("follow");
waitFor(function () { return kvn.fileExists("follow.json") && lines().length >= 10; }, 15000, "the reader's pictures");
expectEqual(kvn.exec("StopVirtualCamera", "", "1"), "", "camera 1 stops");
waitFor(function () { return kinds().indexOf("dim dim") >= 0; }, 5000, "the reader dims: " + kinds());
waitFor(function () { return ask("files").split("\n")[1] === ""; }, 5000, "the frame buffer's files gone");
expectEqual(kvn.exec("StartVirtualCamera", "", "1"), "", "a new sender makes camera 1 again");
waitFor(function () { return /dim( dim)* live live/.test(kinds()); }, 5000, "the reader live again: " + kinds());
expectEqual(kvn.exec("StopVirtualCamera", "", "1"), "", "camera 1 stops again");
expectEqual(ask("stop-follow").split("\n")[0], "0", "the reader ends when told");
"virtual camera reader ok";
