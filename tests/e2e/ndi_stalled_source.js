// The NDI input beside a source that stops reading what its receiver sends
// (ndi_stalled_source.peers.sh: "STALLED", reading nothing until the file
// "resume" exists). Commands large enough to fill the connection, then
// small ones, each answer at once while the receiver waits on the source,
// until its queue is full ("source not responding", for PTZ too); cuts,
// the tally and the frame clock go on meanwhile. Once the source reads
// again, every queued command reaches it in order, and then the latest
// tally.
function published() { return kvn.fileExists("pub-s.out") ? kvn.readFile("pub-s.out") : ""; }
function lines() { return published().split("\n"); }
function told(text, what) {
    waitFor(function () { return lines().indexOf(text) >= 0; }, 10000, what);
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"},
                                   options: {viscaOverNdi: false}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var camera = kvn.addInput("NDI", "{}");
expectEqual(kvn.exec("NDISelectSourceByName", camera, "STALLED"), "", "the camera to STALLED");
var grey = kvn.addInput("Colour", '{"colour":"#808080"}');
expectEqual(kvn.exec("Cut", camera), "", "the camera on air");
expectOutput("the camera's pictures", [[640, 360, "#00FF00"]]);
told("connect Kavren", "the receiver's greeting");

// Eight commands of 64 KiB outgrow the socket's buffers; the small ones
// after them wait in the queue.
var big = "<x>" + new Array(65536).join("y") + "</x>";
var command = function (i) { return i < 8 ? big : '<n i="' + i + '"/>'; };
// The receive thread learns of the connection on its next turn; until then
// a command is refused and nothing is sent.
waitFor(function () { return kvn.exec("NDICommand", camera, command(0)) === ""; }, 10000, "the first command");
// Small commands until one is refused: the queue is full.
var queued = 1;
function fill() {
    for (var tries = 0; tries < 400; ++tries) {
        var answer = kvn.exec("NDICommand", camera, command(queued));
        if (answer !== "")
            return answer;
        ++queued;
    }
    return "never refused";
}
var refusal = fill();
expectEqual(refusal, "NDI command could not be sent (source not responding)", "the command after " + queued + " queued");
expectTrue(queued >= 64, "at least the queue's 64 went out or wait: " + queued);
// On a busy machine the receiver may not yet be stuck in its first large
// send when the queue fills, and take one more after: a PTZ move then finds
// a free place, rightly. Once the receiver is stuck the queue stays full.
var ptz = "";
for (var round = 0; round < 20; ++round) {
    ptz = kvn.exec("PTZMoveLeft", camera);
    if (ptz !== "")
        break;
    fill();
}
expectEqual(ptz, "PTZMoveLeft could not be sent (source not responding)", "PTZ beside the full queue");

// The program goes on.
expectEqual(kvn.exec("Cut", grey), "", "grey on air");
expectEqual(kvn.exec("PreviewInput", camera), "", "the camera on preview");
expectOutput("grey while the camera's source is stalled", [[640, 360, "#808080"]]);
expectEqual(lines().filter(function (l) { return l.indexOf("metadata ") === 0; }).length, 0,
            "nothing read yet");

// The source reads again: every queued command, in order, then the tally.
expectTrue(kvn.writeFile("resume", ""), "the source resumes");
told("metadata " + command(queued - 1), "the last queued command");
var sent = lines().filter(function (l) { return l.indexOf("metadata ") === 0; });
expectEqual(sent.length, queued, "every queued command arrived");
expectTrue(sent.every(function (l, n) { return l === "metadata " + command(n); }), "in order");
told("tally 0 1", "the latest tally: preview");
"ndi stalled source ok";
