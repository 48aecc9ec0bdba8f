// The MultiCorder's finish lines say how long each file is: from its start
// to the stop, not to the end of the queue its encoder empties after the
// stop (each encode held up longer than a frame by outputs.encodeDelay, so
// that emptying it takes about half a second). The take lasts about three
// and a half seconds, so that a line timed to its queue's end would say a
// second more than its file holds. multicorder_length.check.sh reads each
// file's length with ffprobe against its line.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
kvn.updateSettings(JSON.stringify({multiCorder: {format: "MP4", folder: "mc", selected: ["Output", "1"], wavRecord: false,
                                                 recordBuses: false, audio: "Input", exportTimeline: false}}));
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoders held up");
function files() { return JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.kind === "multicorder"; }); }
expectEqual(kvn.exec("StartMultiCorder"), "", "the start");
expectEqual(files().length, 2, "two files");
kvn.sleep(3500);  // the take's length is what is judged
expectEqual(kvn.exec("StopMultiCorder"), "", "the stop");
var stopped = Date.now();
function finished() { return kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: mc\//.test(l); }); }
waitFor(function () { return finished().length === 2; }, "both files finished", 30000);
kvn.log("finished " + (Date.now() - stopped) + " ms after the stop");
kvn.hook("outputs.encodeDelay", "0");
// For the check: "<seconds logged> <file>" per line.
kvn.writeFile("finished.txt", finished().map(function (l) {
    var m = / finished: (mc\/.*\.mp4) \((\d\d):(\d\d):(\d\d),/.exec(l);
    expectTrue(m !== null, "a finish line with its length: " + l);
    return (Number(m[2]) * 3600 + Number(m[3]) * 60 + Number(m[4])) + " " + m[1];
}).join("\n") + "\n");
"multicorder length ok";
