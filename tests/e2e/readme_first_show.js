// The README's "Your first show", step by step through the windows with the
// mouse and keyboard, on a laptop's screen. Each numbered step of README.md
// is read: every name it sets in bold is a control this test uses in that
// step, found by its text or tool tip where the step says it is, and every
// effect the step tells of is looked for in the program (the clip taking
// the first Blank's place on air, paused; the title's Title Editor opening;
// "Stop Recording?"; the take in its folder; the pages of step 6). A step
// whose words or names no longer match what the program does fails with
// what differs. The command block after the steps is readme_commands.js.
// screen: 1366x768 1
// peers: desktop
// time-limit: 180
var D = "Input Select", SETUP = "Recording Setup";
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");

// The numbered steps of the section, each as one line of text.
var section = kvn.readFile(kvn.readFile("readme-path.txt"));
section = section.slice(section.indexOf("## Your first show"), section.indexOf("The same show from a terminal"));
var steps = [];
section.split("\n").forEach(function (line) {
    var numbered = /^(\d+)\. (.*)$/.exec(line);
    if (numbered)
        steps.push(numbered[2]);
    else if (steps.length && /^ {3}\S/.test(line))
        steps[steps.length - 1] += " " + line.trim();
});
expectEqual(steps.length, 6, "six steps in the README");

// One step: its bold names, which the driver takes in order, and the
// effects it tells of, each a phrase of the step and the check that the
// program does it.
function follow(n, driver) {
    var text = steps[n - 1];
    var names = [], bold = /\*\*([^*]+)\*\*/g, m;
    while ((m = bold.exec(text)))
        names.push(m[1]);
    var taken = 0;
    var step = {
        name: function (what) {
            expectTrue(taken < names.length, "step " + n + " names " + what + ": " + text);
            return names[taken++];
        },
        says: function (phrase, check) {
            expectTrue(phrase.test(text), "step " + n + " says " + phrase + ": \"" + text + "\"");
            check();
        },
    };
    driver(step);
    expectEqual(names.slice(taken), [], "step " + n + ": bold names the program was not asked for");
}

function inside(r, box) { return r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w && r.y + r.h <= box.y + box.h; }
function centre(r) { return [Math.round(r.x + r.w / 2), Math.round(r.y + r.h / 2)]; }
// The one button named `name` (its text, else its tool tip) inside `box`.
function buttonIn(title, name, box, where) {
    var found = rects(kvn.textButtons(title, name)).concat(rects(kvn.tipButtons(title, name)))
        .filter(function (r) { return !box || inside(r, box); });
    expectEqual(found.length > 0, true, "a button \"" + name + "\" " + where);
    return found[0];
}
function press(title, name, box, where) {
    var at = centre(buttonIn(title, name, box, where));
    kvn.mouse(title, at[0], at[1], "click");
}
// Presses until `done` holds: a card's buttons are enabled for what its
// input became once the card follows the change (a click before is lost).
function pressUntil(title, name, box, where, done) {
    waitFor(function () {
        press(title, name, box(), where);
        return done();
    }, where + ": " + name);
}
function card(key) {
    var number = input(key).number;
    return rects(kvn.widgetRects("", "kvn::InputCard")).sort(function (a, b) { return a.y - b.y || a.x - b.x; })[number - 1];
}
function monitors() {
    return rects(kvn.widgetRects("", "kvn::MonitorHeader")).sort(function (a, b) { return a.x - b.x; });
}
// A list item of the Add Input dialog, scrolled into view, clicked.
function pick(text) {
    var list = rectOf(D, "QListWidget");
    var xy = kvn.listItemAt(D, text).split(",").map(Number);
    for (var n = 0; n < 30 && xy.length === 2 && xy[1] > list.y + list.h - 10; ++n) {
        kvn.wheel(D, list.x + 50, list.y + 50, -120);
        xy = kvn.listItemAt(D, text).split(",").map(Number);
    }
    expectEqual(xy.length, 2, "\"" + text + "\" in the Add Input dialog's lists");
    kvn.mouse(D, xy[0], xy[1], "click");
}
// Add Input opens its dialog; `body` runs in it.
function addInput(step, body) {
    var button = step.name("the Add Input button");
    inModal(D, function () { press("", button, null, "in the main window"); }, function () {
        return kvn.windows().split("|").indexOf(D) < 0;
    }, body);
}
function colour(title, point) { return kvn.windowPixels(title, point[0] + "," + point[1]).split(",").map(Number); }

follow(1, function (step) {
    step.says(/two Blank inputs/, function () {
        expectEqual(show().inputs.map(function (i) { return i.type; }), ["Blank", "Blank"], "the default show");
    });
    var pair = monitors();
    expectEqual(pair.length, 2, "two monitors");
    step.says(/left monitor, under an orange bar, is Preview/, function () {
        expectTrue(nearHex(colour("", [pair[0].x + pair[0].w / 2, pair[0].y + 2]), "FF8C00", 40), "the left bar orange");
    });
    step.says(/right one, under a green bar, Output/, function () {
        expectTrue(nearHex(colour("", [pair[1].x + pair[1].w / 2, pair[1].y + 2]), "006400", 40), "the right bar green");
    });
});

var clip;
follow(2, function (step) {
    var blank = show().inputs[0].key;
    addInput(step, function () {
        pick(step.name("the kind of a clip"));
        expectTrue(kvn.typeInto(D, "", work + "/clip.mp4", "none"), "the media file");
        expectTrue(kvn.clickButton(D, step.name("the button that adds it")), "OK");
    });
    step.says(/takes the place of the first Blank/, function () {
        waitFor(function () { return show().inputs[0].type === "Video"; }, "the clip as input 1");
        clip = show().inputs[0].key;
        expectEqual([show().inputs.length, input(clip).number, clip], [2, 1, blank], "in the first Blank's place");
    });
    step.says(/which is on air/, function () { expectEqual(show().active, clip, "the clip on air"); });
    step.says(/waits there paused/, function () {
        waitFor(function () { return input(clip).state === "Paused"; }, "paused: " + input(clip).state);
    });
    step.says(/press \*\*Play\*\* on its card to run it/, function () {
        pressUntil("", step.name("the card's play button"), function () { return card(clip); }, "on the clip's card",
                   function () { return input(clip).state === "Running"; });
    });
});

var title, typed, asked;  // set by steps that run in the script's own scope
follow(3, function (step) {
    var template = /for example the (\w+) lower third/.exec(steps[2]);
    expectTrue(template !== null, "step 3 names a template");
    addInput(step, function () {
        pick(step.name("the kind of a title"));
        pick("Title 0- The Classic " + template[1].charAt(0).toUpperCase() + template[1].slice(1));
        expectTrue(kvn.clickButton(D, step.name("the button that adds it")), "OK");
    });
    step.says(/takes the place of the second Blank/, function () {
        waitFor(function () { return show().inputs[1].type === "Title"; }, "the title as input 2");
        title = show().inputs[1].key;
        expectEqual(show().inputs.length, 2, "in the second Blank's place");
    });
    step.says(/in Preview/, function () { expectEqual(show().preview, title, "the title in Preview"); });
    var editor = "Title Editor: " + input(title).title;
    step.says(/its Title Editor opens/, function () {
        waitFor(function () { return kvn.windows().split("|").indexOf(editor) >= 0; }, "the Title Editor: " + kvn.windows());
    });
    step.says(/type your text there/, function () {
        typed = false;
        kvn.when("kvn.activeWindow() === " + JSON.stringify(editor), "typed = kvn.typeInto(" + JSON.stringify(editor) +
                 ', "HEADLINE", "Hello")', "", 10000);
        waitFor(function () { return typed; }, "typed into the Title Editor");
        var headline = input(title).gt.fields.filter(function (f) { return f.name === "Headline.Text"; })[0];
        expectEqual(headline.value, "Hello", "the title's text");
    });
});

follow(4, function (step) {
    step.says(/title card's \*\*1\*\* button to lay it over the programme as overlay 1/, function () {
        pressUntil("", step.name("the overlay button"), function () { return card(title); }, "on the title's card",
                   function () { return show().overlays[0].input === title; });
    });
    var pair = monitors();
    var between = {x: pair[0].x + pair[0].w, y: 0, w: pair[1].x - pair[0].x - pair[0].w, h: pair[1].y + 400};
    step.says(/click its card \(it goes to Preview\) and press \*\*Cut\*\* \(or \*\*Fade\*\*\) between the monitors/, function () {
        var cut = step.name("the cut"), fade = step.name("the transition");
        var at = centre(card(title));
        kvn.mouse("", at[0], at[1] - 40, "click");
        waitFor(function () { return show().preview === title; }, "the title's card: in Preview");
        press("", cut, between, "between the monitors");
        waitFor(function () { return show().active === title; }, "Cut: the title on air");
        at = centre(card(clip));
        kvn.mouse("", at[0], at[1] - 40, "click");
        waitFor(function () { return show().preview === clip; }, "the clip's card: in Preview");
        press("", fade, between, "between the monitors");
        waitFor(function () { return show().active === clip; }, "Fade: the clip on air");
    });
});

follow(5, function (step) {
    var record = step.name("the Record button"), ok = step.name("Recording Setup's button"),
        yes = step.name("the answer that stops");
    function recording() { return JSON.parse(kvn.outputsState()).recording; }
    var add = rects(kvn.textButtons("", "Add Input"))[0];
    var bar = rects(kvn.widgetRects("", "darkBar")).filter(function (r) { return inside(add, r); })[0];  // the bottom bar
    step.says(/the first time it opens Recording Setup: .* press \*\*OK\*\*; recording starts/, function () {
        whenWindow(SETUP, "kvn.clickButton(" + JSON.stringify(SETUP) + ", " + JSON.stringify(ok) + ")", "", 10000);
        press("", record, bar, "in the bottom bar");
        waitFor(function () { return recording(); }, "recording", 10000);
    });
    step.says(/Press it again and answer \*\*Yes\*\* to "Stop Recording\?"/, function () {
        asked = [];
        whenWindow("Kavren", "asked.push(kvn.widgetTexts('Kavren'))", "", 10000);
        kvn.answerModal(yes, 15000);
        kvn.sleep(1500);  // a take of a little length
        press("", record, bar, "in the bottom bar");
        waitFor(function () { return !recording(); }, "stopped", 15000);
        expectTrue(asked.length === 1 && asked[0].indexOf("Stop Recording?") >= 0, "the question: " + asked);
    });
    step.says(/Takes go to `~\/Documents\/KavrenStorage`/, function () {
        var folder = JSON.parse(kvn.settings()).recording.folder;
        expectEqual(folder, kvn.readFile("home-path.txt") + "/Documents/KavrenStorage", "the takes' folder");
        kvn.writeFile("take-folder.txt", folder);  // readme_first_show.check.sh finds the take there
    });
});

follow(6, function (step) {
    kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.http}}));
    var paths = ["/"].concat((steps[5].match(/`(\/[^`]+)`/g) || []).map(function (p) { return p.slice(1, -1); }));
    step.says(/open `http:\/\/<this machine>:8088\/` in its browser for the web controller/, function () {
        // A browser outside the program fetches them: the program's own
        // clients are refused at its ports.
        kvn.writeFile("pages-wanted.txt", paths.join("\n") + "\n");
        waitFor(function () { return kvn.fileExists("pages-got.json"); }, "the pages fetched", 90000);
        var got = JSON.parse(kvn.readFile("pages-got.json"));
        paths.forEach(function (path) { expectEqual(got[path], "200", "the page " + path); });
        expectEqual(paths.length, 7, "the pages named: " + paths);
    });
    step.says(/set a password in Settings ▸ Web Controller/, function () {
        kvn.openSettings("Web Controller");
        waitFor(function () { return kvn.widgetProperty("Settings", "web.password", "placeholderText") === "(no password)"; },
                "the Password field of Settings ▸ Web Controller");
        kvn.closeWindows();
    });
});
"readme first show ok";
