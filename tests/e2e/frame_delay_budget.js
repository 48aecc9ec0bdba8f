// "SetFrameDelay" refuses a delay past the show's 1 GB budget, counting
// each input at the most its delay keeps: three Blank inputs whose layers
// show a Colour input are drawn at the production size (1080p), so two
// 60-frame delays fit and the third is refused; the two taken are shown
// with their delay (no "shown without its delay" in the log).
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var colour = kvn.addInput("Colour", JSON.stringify({colour: "#2040C0"}));
var blanks = [1, 2, 3].map(function () {
    var key = kvn.addInput("Blank");
    kvn.patchInput(key, JSON.stringify({layers: [{enabled: true, input: colour}]}));
    return key;
});
kvn.exec("Cut", blanks[0]);
kvn.exec("PreviewInput", blanks[1]);
expectEqual(kvn.exec("SetFrameDelay", blanks[0], "60"), "", "the first delay");
expectEqual(kvn.exec("SetFrameDelay", blanks[1], "60"), "", "the second delay");
expectEqual(kvn.exec("SetFrameDelay", blanks[2], "60"),
            "SetFrameDelay: the show's frame delays would take 1447 MB, more than 1024 MB", "the third delay");
expectEqual(input(blanks[2]).frameDelay, 0, "refused: unchanged");
kvn.renderGapsStart();
// Every frame is drawn with a delay in the show (software GL, one thread:
// a few a second on a busy machine); past 61 each ring has all its pictures.
waitForFrames(80, "80 frames drawn with the delays");
expectEqual(/shown without its delay/.test(logText()), false, "every delay taken is shown");
"frame delay budget ok";
