// Hostile pictures through every decoder of the one reader of pictures, as
// Image inputs (picture_decoders.setup.sh makes them): each is refused with
// its reason on its input, at a peak within 300 MB over the program and
// within 3 processor-seconds over a plain SVG's load in the same run (the
// kernel's figures from /proc): a compressed SVG inflating to 256 MB, an
// SVG of 4 million elements, one that fills its area 2,000 times, one
// whose picture is a file outside it, one naming 100000x100000, a JPEG of
// 100 KB in 10,000 scans, a progressive JPEG whose coefficients take
// 384 MB beside its 256 MB picture, a run-length TGA naming 30000x30000
// (FFmpeg's decoder). A plain SVG, as it is and compressed, is drawn
// (blue on air). A name naming the JPEG in an <img> is shown as written
// by Input Settings, its picture unread (the frame clock never held 0.4 s).
// time-limit: 300
var work = kvn.readFile("work-folder.txt");
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
// utime and stime of the whole program, in seconds.
function cpuSeconds() {
    var fields = kvn.readFile("/proc/self/stat").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
}
function inputOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0]; }

// What the file took as an Image input, from its add to its refusal or
// its first picture; the input goes after.
function loaded(file) {
    kvn.sleep(300);
    var before = memoryMb("VmRSS");
    kvn.hook("resetPeakMemory", "");
    var started = cpuSeconds();
    var key = kvn.addInput("Image", JSON.stringify({path: work + "/" + file}));
    waitFor(function () { return inputOf(key).error || sourcePictures(key) > 0; }, file + " read", 120000);
    var got = {error: inputOf(key).error, peak: memoryMb("VmHWM") - before, cpu: cpuSeconds() - started, key: key};
    kvn.log(file + ": " + (got.error || "a picture") + "; a peak of " + got.peak.toFixed(0) + " MB, " +
            got.cpu.toFixed(2) + " processor-seconds");
    return got;
}

var plain = loaded("plain.svg");
expectEqual(plain.error, undefined, "the plain SVG is read");
var floor = plain.cpu;
["plain.svg", "plain.svgz"].forEach(function (file, n) {
    var drawn = n === 0 ? plain : loaded(file);
    expectEqual(drawn.error, undefined, file + " is read");
    expectEqual(kvn.exec("Cut", drawn.key), "", file + " on air");
    eventually(function () {
        var got = kvn.viewPixels("output", "960,540").split(",").map(Number);
        expectTrue(nearHex(got, "0000FF", 24), file + " drawn blue on air: " + got);
    });
    expectEqual(kvn.exec("RemoveInput", drawn.key), "", file + " goes");
});

var budget = "; Kavren decodes at most 256 MB of a picture";
[
    ["bomb.svgz", "the SVG inflates past 16 MB"],
    ["elements.svg", "the SVG has more than 250000 elements"],
    ["fills.svg", "the SVG draws more than 64 times its area"],
    ["outside.svg", "the SVG names a picture outside it"],
    ["wide.svg", "the picture is 100000x100000 (38147 MB decoded)" + budget],
    ["scans.jpg", "the picture is 4096x4096 in 10000 scans; Kavren decodes at most 256 scans of a picture that size"],
    ["deep.jpg", "the picture is 8192x8192 (640 MB decoded)" + budget],
    ["wide.tga", "the picture is 30000x30000 (3433 MB decoded)" + budget],
].forEach(function (row) {
    var got = loaded(row[0]);
    expectEqual(got.error, "Unable to load image: " + row[1], row[0] + ": the refusal on its input");
    expectEqual(sourcePictures(got.key), 0, row[0] + ": no picture");
    expectTrue(got.peak <= 300, row[0] + ": a peak of " + got.peak.toFixed(0) + " MB, at most 300");
    expectTrue(got.cpu <= floor + 3, row[0] + ": " + got.cpu.toFixed(2) + " processor-seconds, the plain SVG " +
               floor.toFixed(2));
    expectEqual(kvn.exec("RemoveInput", got.key), "", row[0] + " goes");
});

// A name that reads as HTML is shown as written: its <img> (the JPEG of
// scans) is no picture for Qt's rich text to read on the GUI thread as the
// Input Settings window opens. The frame clock's gaps are counted while
// the script only sleeps (it runs on the GUI thread too), until frames
// after the window's opening.
var named = kvn.addInput("Colour", JSON.stringify({colour: "#3366FF"}));
var name = '<b>Camera</b><img src="' + work + '/scans.jpg">';
expectEqual(kvn.exec("SetInputName", named, name), "", "the name");
kvn.frameGapsStart();
kvn.sleep(200);
kvn.openInputSettings(named);
kvn.sleep(1000);
var frames = Number(kvn.frameGapsOwn().split(",")[1]);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= frames + 5; }, "more frames", 60000);
var gaps = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("Input Settings of a name naming a picture: the frame clock's longest gap " + gaps[0] + " ms of its own");
expectTrue(gaps[0] < 400, "the frame clock held " + gaps[0] + " ms, less than 400");
var settings = kvn.windows().split("|").filter(function (t) { return t.indexOf("Input: ") === 0; })[0] || "";
expectTrue(kvn.widgetTexts(settings).indexOf(name) >= 0, "the name shown as written in " + settings + ": " +
           kvn.widgetTexts(settings));
kvn.closeWindows();
"ok";
