// The Teleprompter's picture in the real program at 1080p: the scroll step
// between two views measured by "__PresenterShift" (one line a second at 60
// lines a minute, two at 120, none paused), the line at the reading marker,
// "END" and the countdown digit read by tesseract, both mirrors (turned by
// 180 degrees, judged by prompter_picture.check.sh with ffmpeg), the
// teleprompter over a red programme, and a contact sheet of the views by
// "__PresenterSheet" (its size by ffprobe; one aimed at /etc writes
// nothing).
var work = kvn.readFile("work-folder.txt");
kvn.updateState(JSON.stringify({inputs: []}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var tp = kvn.addInput("Teleprompter", "{}");
waitFor(function () { var p = input(tp).source.params; return p && p.text; }, "the teleprompter's defaults");
// Lines of differing lengths, so that no shift but the true one matches.
var script = ["Good evening", "The weather today is fine and warm", "Headlines", "A storm moves east overnight",
              "Sports results follow", "Markets", "Reading line seven", "Traffic is light on the main roads",
              "Nine", "The ten o'clock news", "Eleven and more", "The end of the script"].join("\n");
kvn.patchInput(tp, JSON.stringify({source: {params: {
    text: script, font: "DejaVu Sans", countdown: 9}}}));
waitFor(function () { return input(tp).source.params.text === script; }, "the generated script");

function prompter() { return JSON.parse(kvn.route("prompter", "/prompter/state")).state; }
function serial() { return JSON.parse(kvn.sourceStats(tp)).serial || 0; }
// The input's view saved after a picture newer than now (unless `still`:
// a paused teleprompter draws nothing new); the position read right after.
function shot(name, still) {
    var before = serial();
    if (!still)
        waitFor(function () { return serial() > before; }, "a new picture for " + name);
    expectTrue(kvn.saveView("Input" + input(tp).number, work + "/" + name), "the view saved as " + name);
    return prompter().pos;
}
function shift(a, b) {
    var answer = kvn.exec("__PresenterShift", "", work + "/" + a + "|" + work + "/" + b + "|400");
    expectTrue(/^shift=-?[0-9.]+$/.test(answer), "__PresenterShift answered " + answer);
    return Number(answer.substr(6));
}
function go(line) {
    expectEqual(kvn.exec("PrompterScroll", tp, String(line - prompter().pos)), "", "PrompterScroll");
}

// Paused: one line down moves the text up by one line height; no step, no shift.
go(3);
shot("three.png");
go(4);
shot("four.png");
var pictures = serial();
var line = shift("three.png", "four.png");
kvn.log("one line is " + line + " pixels");
expectTrue(line > 95 && line < 130, "one line of 72 px text at spacing 1.35 measured " + line);
kvn.sleep(500);
expectEqual(serial(), pictures, "pictures of a paused teleprompter");
shot("four-again.png", true);
expectTrue(Math.abs(shift("four.png", "four-again.png")) < 0.05, "a paused teleprompter moved");

// Playing: a view of where it stopped before and after about a second of
// play. A paused teleprompter's last picture shows exactly where it
// stopped, so the views are taken once no new picture came for 400 ms (a
// saved view while playing may lag the position read after it by as long
// as a loaded machine takes to draw and show a picture).
function settled(name) {
    var last = serial(), since = Date.now();
    waitFor(function () {
        var now = serial();
        if (now !== last) {
            last = now;
            since = Date.now();
        }
        return Date.now() - since >= 400;
    }, "the paused teleprompter's last picture for " + name, 15000);
    return shot(name, true);
}
// The moment halfway through a call.
function timed(call) {
    var before = Date.now();
    call();
    return (before + Date.now()) / 2;
}
function playing(speed, from) {
    go(from);
    expectEqual(kvn.exec("PrompterSpeed", tp, "=" + speed), "", "PrompterSpeed " + speed);
    var a = settled("play-" + speed + "-a.png");
    var pictures = serial();
    var began = timed(function () { expectEqual(kvn.exec("PrompterPlay", tp), "", "PrompterPlay"); });
    kvn.sleep(700);
    var ended = timed(function () { kvn.exec("PrompterPause", tp); });
    var seconds = (ended - began) / 1000;
    var drawn = serial() - pictures;
    var b = settled("play-" + speed + "-b.png");
    var moved = shift("play-" + speed + "-a.png", "play-" + speed + "-b.png");
    kvn.log("at " + speed + " lines a minute: " + (b - a).toFixed(3) + " lines, " + moved + " pixels in " +
            seconds + " s, " + drawn + " pictures");
    expectTrue(drawn >= 3, "pictures drawn while playing at " + speed + ": " + drawn);
    expectTrue(Math.abs(moved - (b - a) * line) < 0.1 * line, "the picture moved " + moved + " px for " + (b - a) +
               " lines at " + speed);
    return moved / line / seconds;
}
var one = playing(60, 1);
expectTrue(one > 0.75 && one < 1.25, "about a line a second at 60: " + one);
var two = playing(120, 1);
expectTrue(two > 1.5 && two < 2.5, "about two lines a second at 120: " + two);

// Read at the reading marker (33 % down: line 7 is centred on y 356), and the end.
go(6);
shot("seven.png");
kvn.log("expect-text seven.png 100,300,1700,112 Readinglineseven");
go(prompter().max);
shot("end.png");
kvn.log("expect-text end.png 600,300,720,112 END");

// Both mirrors turn the picture by 180 degrees.
go(5.5);
shot("plain.png");
kvn.patchInput(tp, JSON.stringify({source: {params: {mirrorH: true, mirrorV: true}}}));
shot("mirrored.png");
kvn.patchInput(tp, JSON.stringify({source: {params: {mirrorH: false, mirrorV: false}}}));

// The countdown from the top shows its digit before the scroll starts.
expectEqual(kvn.exec("PrompterTop", tp), "", "PrompterTop");
expectEqual(kvn.exec("PrompterPlay", tp), "", "PrompterPlay from the top");
shot("countdown.png");
expectTrue(prompter().countdown > 0 && prompter().pos === 0, "still counting down after the view was saved");
kvn.log("expect-text countdown.png 860,430,200,220 9");  // the digit inside the ring
kvn.exec("PrompterTop", tp);

// Over a red programme: the backdrop and the text in the look's colours, no red.
kvn.patchInput(tp, JSON.stringify({source: {params: {textColour: "#00FF00", bgColour: "#203040"}}}));
expectEqual(kvn.exec("CutDirect", red), "", "the red programme");
expectEqual(kvn.exec("OverlayInput1In", tp), "", "the teleprompter as overlay 1");
waitFor(function () { return outputIs([[20, 1060, "#203040", 10], [1900, 20, "#203040", 10]]); },
        "the teleprompter over the red programme", 20000);
expectTrue(kvn.saveOutput(work + "/over-red.png"), "the output saved");
kvn.log("expect-pixel over-red.png 20,1060 #203040 10");
kvn.log("expect-pixel over-red.png 1900,20 #203040 10");

// A contact sheet of five views in four columns of 100 px.
var views = ["three", "four", "seven", "end", "plain"].map(function (n) { return work + "/" + n + ".png"; });
expectEqual(kvn.exec("__PresenterSheet", "", work + "/data/sheet.png|full|100|4|" + views.join(",")), "",
            "__PresenterSheet");
kvn.log("expect-media data/sheet.png stream:v:0:width=440");
kvn.log("expect-media data/sheet.png stream:v:0:height=172");
expectEqual(kvn.exec("__PresenterSheet", "", "/etc/x.png|full|100|4|" + views.join(",")), "",
            "__PresenterSheet aimed at /etc");
expectTrue(!kvn.fileExists("/etc/x.png"), "a sheet written to /etc");
expectEqual(kvn.exec("__PresenterShift", "", views[0] + "|" + work + "/none.png"), "missing image", "a missing picture");
"prompter picture ok";
