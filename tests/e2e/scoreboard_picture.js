// The Scoreboard input's picture in the real program: the layouts saved
// from its view (scoreboard_picture.check.sh finds each panel by its
// alpha with ffmpeg, the scores read by tesseract and the shot clock's
// colour; the judge reads the period), the delivered pictures counted from the source's feed,
// and the scoreboard as an overlay over a red programme.
var work = kvn.readFile("work-folder.txt");
kvn.updateState(JSON.stringify({inputs: []}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var board = kvn.addInput("Scoreboard", "{}");
waitFor(function () { var p = input(board).source.params; return p && p.home; }, "the scoreboard's defaults", 20000);

// The serial of the source's pictures before the latest look.
var looked = 0;
function look(sport, layout, extra) {
    looked = serial();
    kvn.exec("ScoreboardSetSport", board, sport);
    var params = {font: "DejaVu Sans", layout: layout, anim: "None"};
    for (var name in extra)
        params[name] = extra[name];
    kvn.patchInput(board, JSON.stringify({source: {params: params}}));
}
// Saved once the look's pictures are in: a new one, then none over 5 frames.
function save(png) {
    waitFor(function () { return serial() > looked; }, "a new picture for " + png, 20000);
    waitFor(function () { return picturesOver(5) === 0; }, "the pictures for " + png + " drawn", 20000);
    expectTrue(kvn.saveView("Input" + input(board).number, png), "the view saved as " + png);
    kvn.log("scoreboard-box " + png);
}

look("Basketball", "Bug", {showExtras: false, home: {logo: work + "/logo.png"}, away: {logo: work + "/logo.png"}});
save("bug-logos.png");
look("Football", "Bug", {showPeriod: false, home: {logo: work + "/text.png"}, away: {logo: ""}});
save("bug-football.png");
look("Basketball", "Bar", {showPeriod: true, home: {logo: ""}});
save("bar.png");
look("Basketball", "Full", {home: {score: 54}, away: {score: 49}});
kvn.exec("ScoreboardShotClockReset", board, "4.9");
save("full.png");
// The scores are read by the check (tesseract reads these large digits at half size).
kvn.log("expect-text full.png 260,242,1400,40 1STQUARTER");

// Delivered pictures, counted over frames the compositor renders (a loaded
// machine renders them later): none while nothing changes, once the last
// change's pictures are in, and one per score change without animation.
waitFor(function () { return picturesOver(5) === 0; }, "the full board's pictures drawn", 20000);
var still = serial();
expectEqual(picturesOver(30), 0, "pictures of a stopped scoreboard over 30 frames");
kvn.exec("ScoreboardHomeAdd", board, "1");
waitFor(function () { return serial() > still; }, "the picture of the new score", 20000);
picturesOver(25);
expectEqual(serial(), still + 1, "pictures of one score change without animation, 25 frames on");

// "Flip" draws every frame for 1100 ms after a change, then nothing; a
// clock in tenths once a tenth. The scoreboards' clock is held and moved on
// by the script, so that both are judged in the program's own time.
function serial() { return JSON.parse(kvn.sourceStats(board)).serial; }
function moveClock(ms) { kvn.hook("presenter.scoreClock", "+" + ms); }
// The pictures delivered while the compositor renders `n` frames, and in
// `ticksOver` the frame clock's ticks meanwhile (an animated source draws
// at each tick; a loaded renderer draws fewer frames, and later ones).
var ticksOver = 0;
function picturesOver(n) {
    kvn.frameGapsStart();
    kvn.renderGapsStart();
    var from = serial();
    waitForFrames(n, n + " frames rendered");
    var pictures = serial() - from;
    ticksOver = Number(kvn.frameGaps().split(",")[1]);
    return pictures;
}
// Held past the animation time of the last score change.
kvn.hook("presenter.scoreClock", "hold");
moveClock(1200);
kvn.patchInput(board, JSON.stringify({source: {params: {anim: "Flip"}}}));
waitFor(function () { return picturesOver(5) === 0; }, "the Flip setting drawn", 20000);
var unflipped = serial();
kvn.exec("ScoreboardHomeAdd", board, "1");
// The flip starts at the source's first picture of the new score.
waitFor(function () { return serial() > unflipped; }, "the flip's first picture", 20000);
moveClock(500);
// A picture a tick (a loaded machine's worker draws fewer) however long the
// clock stands; when the count starts, the worker may still be drawing one
// tick's picture with the next tick waiting.
var flips = picturesOver(20);
kvn.log("pictures of a flip in 20 frames over " + ticksOver + " ticks: " + flips);
expectTrue(flips >= 5 && flips <= ticksOver + 2, "pictures of a flip in 20 frames over " + ticksOver + " ticks: " + flips);
moveClock(590);
expectTrue(picturesOver(5) > 0, "pictures 1090 ms into the flip");
moveClock(20);
picturesOver(3);  // the last one drawn before the end
expectEqual(picturesOver(10), 0, "pictures after the flip");
kvn.exec("ScoreboardClockSet", board, "0:30");
kvn.exec("ScoreboardClockStart", board);
// The set time's and the start's pictures are drawn by the source's worker,
// later on a loaded machine: once they are in, a held clock draws no more.
waitFor(function () { return picturesOver(5) === 0; }, "the started clock's pictures drawn", 20000);
expectEqual(picturesOver(10), 0, "pictures of a started clock held still");
// Half a tenth first, so that each step lands inside the next tenth.
moveClock(50);
var first = serial();
for (var tenth = 1; tenth <= 20; ++tenth) {
    moveClock(100);
    waitFor(function () { return serial() >= first + tenth; }, "the picture of tenth " + tenth, 20000);
}
expectEqual(picturesOver(10), 0, "pictures between two tenths");
expectEqual(serial() - first, 20, "pictures of a clock in tenths over 2 s");
kvn.exec("ScoreboardClockStop", board);
kvn.hook("presenter.scoreClock", "");

// Over a red programme: the graphic where it is drawn, red elsewhere.
look("Basketball", "Bug", {showExtras: false});
kvn.exec("CutDirect", red);
kvn.exec("OverlayInput1In", board);
// The overlay is in once the graphic's red box shows over the programme.
waitFor(function () { return outputIs([[20, 20, "#FF0000"], [70, 112, "#C62828"]]); }, "the scoreboard over red", 20000);
expectTrue(kvn.saveOutput("over-red.png"), "the output saved");
kvn.log("expect-pixel over-red.png 20,20 #FF0000 8");
kvn.log("expect-pixel over-red.png 1000,600 #FF0000 8");
kvn.log("expect-pixel over-red.png 70,112 #C62828 60");
"scoreboard picture ok";
