// The Audio Monitor in the running program: a -18 dBFS tone on the master
// raises the too-loud alert, silence shows SILENCE, a director's message
// comes and goes, and a monitor of the preview shows the preview beneath
// its panel. The saved output is judged by ffmpeg.
function run(fn, input, value) { expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || "")); }
// Waits (10 s at most) until the output shows every [x, y, "#RRGGBB"]
// point, each picture read saved as `png`, so the one that showed them is
// the file the judge reads (within 10 a channel, an expect-pixel line each).
function outputShows(png, points) {
    var where = points.map(function (p) { return p[0] + "," + p[1]; }).join(";"), seen = "";
    try {
        waitFor(function () {
            seen = kvn.viewPixels("Output", where, png).split(";");
            return points.every(function (p, i) { return nearHex(seen[i].split(",").map(Number), p[2].substr(1), 10); });
        }, png, 10000);
    } catch (e) {
        throw new Error(e.message + ": " + JSON.stringify(points) + ", the output shows " + seen.join(";"));
    }
    points.forEach(function (p) { kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " " + p[2] + " 10"); });
}

expectEqual(kvn.exec("AudioMonitorMessage", "", "hello"), "No Audio Monitor input", "no monitor yet");

var tone = kvn.addInput("TestSignal");
run("AudioAutoOff", tone);   // heard on the master while off air
run("AudioOn", tone);
run("TestSignalTone", tone, "1 kHz -18 dBFS");
var monitor = kvn.addInput("AudioMonitor",
    JSON.stringify({params: {video: "None", source: "Master", blink: false}}));
expectEqual(monitor.length > 0, true, "an Audio Monitor input");
run("Cut", monitor);

// The window fills within a second, then the alert waits its 2 s.
outputShows("loud.png", [[6, 540, "#E5322D"],     // the alert frame
                         [30, 80, "#E5322D"]]);   // the TOO LOUD status box

run("TestSignalTone", tone, "None");
outputShows("silent.png", [[30, 80, "#2A3038"],   // SILENCE
                           [6, 540, "#0B0F14"]]); // the frame is gone

// The message box flashes darker for its first 4 s: its own colour in
// between is enough to see it there.
run("AudioMonitorMessage", "", "Mic 3 is noisy");
outputShows("message.png", [[1000, 1050, "#FFD60A"]]);
run("AudioMonitorClearMessage");
outputShows("cleared.png", [[1000, 1050, "#0B0F14"]]);

// A monitor of the preview: the preview's picture beside the side panel.
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var watcher = kvn.addInput("AudioMonitor", JSON.stringify({params: {video: "Preview", source: "Master"}}));
run("Cut", watcher);
run("PreviewInput", red);
outputShows("preview.png", [[600, 400, "#FF0000"]]);
"ok";
