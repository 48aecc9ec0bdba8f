// The Audio Monitor in the running program: a -18 dBFS tone on the master
// raises the too-loud alert, silence shows SILENCE, a director's message
// comes and goes, and a monitor of the preview shows the preview beneath
// its panel. The saved output is judged by ffmpeg.
function run(fn, input, value) { expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || "")); }
function pixel(png, x, y, colour) { kvn.log("expect-pixel " + png + " " + x + "," + y + " " + colour + " 10"); }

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
kvn.sleep(4500);
expectEqual(kvn.saveOutput("loud.png"), true, "the loud output saved");
pixel("loud.png", 6, 540, "#E5322D");   // the alert frame
pixel("loud.png", 30, 80, "#E5322D");   // the TOO LOUD status box

run("TestSignalTone", tone, "None");
kvn.sleep(2600);
expectEqual(kvn.saveOutput("silent.png"), true, "the silent output saved");
pixel("silent.png", 30, 80, "#2A3038");   // SILENCE
pixel("silent.png", 6, 540, "#0B0F14");   // the frame is gone

run("AudioMonitorMessage", "", "Mic 3 is noisy");
kvn.sleep(4600);   // after 4 s of flashing
expectEqual(kvn.saveOutput("message.png"), true, "the output with a message saved");
pixel("message.png", 1000, 1050, "#FFD60A");
run("AudioMonitorClearMessage");
kvn.sleep(600);
expectEqual(kvn.saveOutput("cleared.png"), true, "the output without a message saved");
pixel("cleared.png", 1000, 1050, "#0B0F14");

// A monitor of the preview: the preview's picture beside the side panel.
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var watcher = kvn.addInput("AudioMonitor", JSON.stringify({params: {video: "Preview", source: "Master"}}));
run("Cut", watcher);
run("PreviewInput", red);
kvn.sleep(1500);
expectEqual(kvn.saveOutput("preview.png"), true, "the preview monitor saved");
pixel("preview.png", 600, 400, "#FF0000");
"ok";
