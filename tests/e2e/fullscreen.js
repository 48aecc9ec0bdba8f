// Full-screen output 1 on a display of two monitors, judged from outside
// the program: its watcher (fullscreen.watch.sh) finds the window with
// xdotool, grabs the screen with ffmpeg's x11grab and types and clicks into
// it; the judge reads the pixels of the grabs after the run.
// screen: 3840x1080 2
// env: KVN_FS_PAD=99
function status() { return JSON.parse(kvn.hook("outputs.status")); }
function fullscreenOn() { return status().fullscreenOn; }
function setFullscreen(patch) {
    var settings = JSON.parse(kvn.settings());
    var entries = settings.display.fullscreen || [];
    var entry = entries[0] || {};
    for (var k in patch)
        entry[k] = patch[k];
    entries[0] = entry;
    kvn.updateSettings(JSON.stringify({display: {fullscreen: entries}}));
}
// The centre of the second monitor, where the output shows.
var centre = "2880,540";

// Flat colours scaled up to the window read the same: a 1080p Output only
// cost llvmpipe time.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
expectEqual(kvn.exec("Cut", red), "", "Cut to red");
expectEqual(kvn.exec("PreviewInput", blue), "", "blue to preview");
setFullscreen({display: "1", source: "Output", blackLevel: 0, whiteLevel: 255});

// Bad numbers are refused before anything opens.
["5", "0", "word", "-1"].forEach(function (value) {
    expectEqual(kvn.exec("FullscreenOn", "", value), "Fullscreen number must be 1-4", "FullscreenOn " + value);
});
expectEqual(fullscreenOn(), [false, false, false, false], "nothing open");

// Display 1 is the primary: output 1 goes to the second monitor.
expectEqual(kvn.exec("FullscreenOn", "", "1"), "", "FullscreenOn 1");
waitFor(function () { return kvn.windows().indexOf("Kavren Fullscreen Output 1") >= 0; }, 20000, "the window");
expectEqual(fullscreenOn(), [true, false, false, false], "fullscreenOn");
expectEqual(status().fullscreen, true, "fullscreen");
if (kvn.hook("outputs.log").indexOf("Fullscreen 1: Output on display 2") < 0)
    throw new Error("no log line for the opened output: " + kvn.hook("outputs.log"));
waitFor(function () { return Number(kvn.hook("outputs.compositorCount", "presented")) > 5; }, 20000, "presented frames");
grabShowing("programme", centre, "#FF0000", 8);
var placed = geometry("programme");
expectEqual([placed.X, placed.Y, placed.WIDTH, placed.HEIGHT], [1920, 0, 1920, 1080], "the window covers monitor 2");
kvn.log("expect-pixel programme.png 3830,10 #FF0000 8");

// A new source shows in the same window: a frame begun after the change is
// presented before the screen is grabbed.
var presentedAfter = presentedAfterNow;
expectEqual(kvn.exec("SetOutputFullscreen", "", "Preview"), "", "SetOutputFullscreen Preview");
presentedAfter("the source's change");
grabShowing("preview", centre, "#0000FF", 8);
expectEqual(geometry("preview").WINDOW, geometry("programme").WINDOW, "the same window");

// Output levels 16-235: black becomes 16.
setFullscreen({blackLevel: 16, whiteLevel: 235});
expectEqual(kvn.exec("SetOutputFullscreen", black, ""), "", "SetOutputFullscreen black");
presentedAfter("the levels' change");
grabShowing("levels", centre, "#101010", 3);

// Escape in the window closes it.
outside("escape");
waitFor(function () { return !fullscreenOn()[0]; }, 20000, "Escape to close the window");
expectEqual(kvn.windows().indexOf("Kavren Fullscreen Output 1"), -1, "the window is gone");
expectEqual(fullscreenOn(), [false, false, false, false], "closed by Escape");
expectEqual(status().fullscreen, false, "none open");

// Displays that do not read: "None" and "" open nothing; words, 0 and 9 are clamped.
[["None", false], ["", false], ["abc", true], ["0", true], ["9", true]].forEach(function (c) {
    setFullscreen({display: c[0], source: "Output", blackLevel: 0, whiteLevel: 255});
    expectEqual(kvn.exec("FullscreenOn", "", "1"), "", "FullscreenOn with display " + JSON.stringify(c[0]));
    expectEqual(fullscreenOn()[0], c[1], "display " + JSON.stringify(c[0]));
    expectEqual(kvn.exec("FullscreenOff", "", ""), "", "FullscreenOff");
    expectEqual(fullscreenOn()[0], false, "closed again");
});

// A click on an input tile of a full-screen multiview makes that input the preview.
var layout = {preset: 0, clickToSelect: true, slots: [{type: "Input", source: "1"}, {type: "Input", source: "2"}]};
kvn.updateSettings(JSON.stringify({outputs: {multiView: [layout]}}));
var first = JSON.parse(kvn.state()).inputs[0];
setFullscreen({display: "2", source: "MultiView"});
expectEqual(kvn.exec("Fullscreen", "", "1"), "", "Fullscreen toggles output 1 on");
expectEqual(fullscreenOn()[0], true, "the multiview is open");
// The click is typed once the window is drawn and the X server shows it there.
presentedAfter("the multiview's opening");
outside("mapped-multiview");
var shownAt = geometry("multiview");
expectTrue(shownAt.X <= 2160 && 2160 < shownAt.X + shownAt.WIDTH && shownAt.Y <= 700 && 700 < shownAt.Y + shownAt.HEIGHT,
           "the multiview's window under the click: " + JSON.stringify(shownAt));
expectEqual(kvn.exec("PreviewInput", blue), "", "blue to preview");
outside("click-2160-700");  // layout 0's third tile, the first slot's input
waitFor(function () { return JSON.parse(kvn.state()).preview === first.key; }, 20000, "the clicked input on preview");
expectEqual(kvn.exec("Fullscreen", "", "1"), "", "Fullscreen toggles output 1 off");
expectEqual(fullscreenOn()[0], false, "toggled off");
"fullscreen ok";
