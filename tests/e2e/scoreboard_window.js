// The Scoreboard Controller: one window however often it is opened; with no
// Scoreboard input its info line and disabled buttons; the card menu's item
// switches it to its input; real keys (xdotool, from
// scoreboard_window.watch.sh) score on the home and away sides, also under
// a Russian layout, and Ctrl+1 does not; Space runs and stops the clock;
// Football relabels the side buttons (tesseract on the window's picture)
// and the preview shows the scoreboard in the teams' colours; a refused
// time toasts; deleting the controlled input moves the window on.
// Then the Scoreboard tab (a period length in period 3 of a count-up game,
// Offset X merged alone into the saved preset, jq) and the Add Input page
// (its preview read by tesseract, OK making "Scoreboard - Basketball").
// screen: 1920x1080 1
// time-limit: 150
var W = "Scoreboard Controller";
function windowCount(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }
function params(key) { var i = input(key); return (i && i.source.params) || {}; }
function scores(key) { var p = params(key); return [p.home.score, p.away.score]; }
// The state document of the first Scoreboard input.
function boardState() { return JSON.parse(kvn.route("scoreboard", "/scoreboard/state")).state; }

kvn.updateState(JSON.stringify({inputs: []}));
kvn.openDialog("scoreboard");
kvn.openDialog("scoreboard");
waitFor(function () { return windowCount(W) === 1; }, "one window: " + kvn.windows());
waitFor(function () {
    return kvn.widgetProperty(W, "scoreInfo", "text") ===
           "No Scoreboard input — click Add Scoreboard or Add Input ▸ Scoreboard.";
}, "the no-input line: " + kvn.widgetProperty(W, "scoreInfo", "text"));
expectEqual(kvn.widgetProperty(W, "scoreStart", "enabled"), "false", "Start disabled without an input");
expectEqual(kvn.widgetProperty(W, "scoreInput", "count"), "0", "an empty chooser");

var first = kvn.addInput("Scoreboard", "{}");
var second = kvn.addInput("Scoreboard", "{}");
waitFor(function () { return params(first).home && params(second).home; }, "the defaults of both");
waitFor(function () { return kvn.widgetProperty(W, "scoreInput", "count") === "2"; }, "both in the chooser");
expectEqual(kvn.widgetProperty(W, "scoreStart", "enabled"), "true", "Start enabled");
expectTrue(kvn.widgetProperty(W, "scoreInfo", "text").indexOf("Basketball  ·  Compact Bug") === 0,
           "the info line: " + kvn.widgetProperty(W, "scoreInfo", "text"));
// The card menu's item switches the one window to its input; the dialog keeps it.
expectEqual(kvn.inputMenu(second, "Scoreboard Controller"), "Scoreboard Controller", "the card item");
waitFor(function () { return kvn.widgetProperty(W, "scoreInput", "currentIndex") === "1"; }, "the second input");
kvn.openDialog("scoreboard");
expectEqual(kvn.widgetProperty(W, "scoreInput", "currentIndex"), "1", "the dialog keeps the input");
expectEqual(windowCount(W), 1, "still one window");
expectEqual(kvn.inputMenu(first, "Scoreboard Controller"), "Scoreboard Controller", "the first card's item");
waitFor(function () { return kvn.widgetProperty(W, "scoreInput", "currentIndex") === "0"; }, "the first input");

// Real keys on their physical places.
["1", "2", "3", "q", "8", "9", "0", "p"].forEach(function (k) { outside("key-" + k); });
waitFor(function () { return JSON.stringify(scores(first)) === "[5,5]"; }, "1 2 3 Q / 8 9 0 P: " + scores(first));
expectEqual(scores(second), [0, 0], "the other scoreboard untouched");
outside("layout-ru");
outside("key-1-2");
outside("key-Cyrillic_shorti");  // Q's key under the Russian layout
outside("key-Cyrillic_shorti-2");
outside("key-9-2");
outside("key-Cyrillic_ze");  // P's key
outside("layout-us");
waitFor(function () { return JSON.stringify(scores(first)) === "[4,6]"; }, "the same keys under ru: " + scores(first));
outside("key-ctrl+1");
outside("key-alt+8");
kvn.sleep(300);
expectEqual(scores(first), [4, 6], "Ctrl+1 and Alt+8 score nothing");

// Space starts and stops the clock.
outside("key-space");
waitFor(function () { return boardState().clock.running; }, "Space starts the clock");
waitFor(function () { return kvn.widgetProperty(W, "scoreStart", "text") === "Stop"; }, "the button reads Stop");
outside("key-space-2");
waitFor(function () { return !boardState().clock.running; }, "Space stops it");

// A time the function refuses shows its text as a toast; the clock stays.
var before = boardState().clock.text;
expectTrue(kvn.typeInto(W, "", "abc", "return"), "abc in the time entry");
waitFor(function () { return kvn.windows().indexOf("Invalid time: abc") >= 0; }, 3000, "the toast: " + kvn.windows());
expectEqual(boardState().clock.text, before, "the clock unchanged");
expectTrue(windowCount(W) === 1, "Enter in the entry leaves the window open");

// Football: two side buttons, "Goal  +1" over "−1" (tesseract); the preview
// draws the bug in the teams' colours (ffmpeg on the window's picture).
expectEqual(kvn.widgetProperty(W, "scoreHomeSecond", "text"), "+2", "Basketball's +2");
expectTrue(kvn.pickCombo(W, 1, 1), "Football in the sport chooser");
waitFor(function () { return params(first).sport === "Football"; }, "ScoreboardSetSport Football");
waitFor(function () { return kvn.widgetProperty(W, "scoreHomeFirst", "text") === "Goal  +1"; }, "Goal  +1");
expectEqual(kvn.widgetProperty(W, "scoreHomeSecond", "text"), "", "+2 hidden (no visible widget of the name)");
// The row is laid out again after the sport's change, at the window's pace
// (a busy machine read the buttons between two layouts): judged once it is.
var goal, minus;
eventually(function () {
    goal = rectOf(W, "scoreHomeFirst");
    minus = rectOf(W, "scoreHomeLast");
    expectEqual(minus.w, goal.w, "the −1 button spans the row like Goal  +1");
    expectTrue(minus.y > goal.y, "−1 under Goal  +1");
});
kvn.renderGapsStart();
waitForFrames(5, "a few rendered frames in the preview");
expectTrue(kvn.snapshotWindow(W, "football.png"), "the window's picture");
kvn.log("expect-text football.png " + [goal.x, goal.y, goal.w, goal.h].join(",") + " Goal +1");
// tesseract reads the salmon "−1" as "—l" or nothing: its colour tells it instead.
kvn.log("expect-colour football.png " + [minus.x, minus.y, minus.w, minus.h].join(",") + " #FF8A80 40");
var pv = rectOf(W, "scorePreview");
kvn.log("expect-colour football.png " + [pv.x, pv.y, pv.w, pv.h].join(",") + " #C62828 40");
kvn.log("expect-colour football.png " + [pv.x, pv.y, pv.w, pv.h].join(",") + " #1565C0 40");

// Deleting the controlled input moves the window to the next Scoreboard.
expectEqual(kvn.exec("RemoveInput", first), "", "RemoveInput");
waitFor(function () { return kvn.widgetProperty(W, "scoreInput", "count") === "1"; }, "one input left");
waitFor(function () { return kvn.widgetProperty(W, "scoreInfo", "text").indexOf("Basketball") === 0; },
        "the second input's info: " + kvn.widgetProperty(W, "scoreInfo", "text"));
outside("key-1-3");
waitFor(function () { return params(second).home.score === 1; }, "keys now score on the second input");

// The Scoreboard tab: period 3 of a count-up game, then 12-minute periods.
expectEqual(kvn.exec("ScoreboardPeriodNext", second), "", "period 2");
expectEqual(kvn.exec("ScoreboardPeriodNext", second), "", "period 3");
kvn.openInputSettings(second, "Scoreboard");
var S = null;
waitFor(function () {
    S = kvn.windows().split("|").filter(function (t) { return t.indexOf("Input: ") === 0; })[0];
    return S && kvn.widgetTexts(S).indexOf("Remote scorekeeper page: http://&lt;this computer&gt;:") >= 0;
}, "the Scoreboard tab: " + kvn.windows());
expectTrue(kvn.click(S, "Clock counts down"), "count up");
waitFor(function () { return params(second).countDown === false; }, "countDown off");
waitFor(function () { return params(second).clockMs === 1200000; }, "period 3 of 10-minute periods counts up from 20:00");
expectTrue(kvn.typeInto(S, "10.0 min", "12", "return"), "12-minute periods");
waitFor(function () { return params(second).lengthMs === 720000; }, "lengthMs 12 min");
expectEqual(params(second).clockMs, 1440000, "clockMs at 24 minutes");
var rest = params(second);
expectTrue(kvn.typeInto(S, "0 px", "40", "return"), "Offset X 40");
waitFor(function () { return params(second).x === 40; }, "x 40");
expectEqual(kvn.exec("SavePreset", "", "offset.kavr"), "", "SavePreset");
rest.x = 40;
var inPreset = '.state.inputs[] | select(.key == "' + second + '") | .source.params';
kvn.log("expect-jq offset.kavr " + inPreset + " == " + JSON.stringify(rest));

// The Add Input page: the preview shows 54 to 49 (the full-screen layout,
// large enough for tesseract); OK adds "Scoreboard - Basketball".
kvn.openInputSelectModeless("Scoreboard");
var A = "Input Select";
waitFor(function () { return kvn.widgetTexts(A).indexOf("Scoreboard for live sport") >= 0; }, "the Add Input page");
expectTrue(kvn.pickCombo(A, 0, 2), "the Full Screen layout");
expectEqual(kvn.widgetProperty(A, "scorePageLayout", "currentText"), "Full Screen", "Full Screen chosen");
expectTrue(kvn.snapshotWindow(A, "page.png"), "the page's picture");
var pp = rectOf(A, "scorePagePreview");
// The two score boxes of the 384 x 216 full-screen picture.
kvn.log("expect-text page.png " + [pp.x + 57, pp.y + 112, 70, 46].join(",") + " 54");
kvn.log("expect-text page.png " + [pp.x + 257, pp.y + 112, 70, 46].join(",") + " 49");
var count = show().inputs.length;
expectTrue(kvn.clickButton(A, "OK"), "OK");
waitFor(function () { return show().inputs.length === count + 1; }, "the new input");
var made = show().inputs[count];
expectEqual([made.type, made.title, made.source.params.sport, made.source.params.home.score],
            ["Scoreboard", "Scoreboard - Basketball", "Basketball", 0], "the new input");
expectEqual(made.source.params.layout, "Full", "the page's layout");
"ok";
