// Helpers every test script may use; evaluated before the script, whose own
// definitions of the same names take their place.

// Equal as JSON, so arrays and objects compare by value.
function expectEqual(actual, expected, what) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}
function expectTrue(value, what) {
    if (!value)
        throw new Error(what);
}
// waitFor(condition, what, ms); the orders (condition, ms, what) and
// (what, condition, ms) are read too. Polls every 50 ms; ms (5000 unless
// told) counts the time slept, so slow checks on a loaded machine do not eat
// the budget. Gives the milliseconds it took.
function waitFor(a, b, c) {
    var condition = a, what = b, ms = c;
    if (typeof a !== "function") {
        condition = b;
        what = a;
    } else if (typeof b === "number") {
        ms = b;
        what = c;
    }
    var limit = ms === undefined ? 5000 : ms;
    var start = Date.now();
    for (var slept = 0;; slept += 50) {
        if (condition())
            return Date.now() - start;
        if (slept >= limit)
            throw new Error("timed out: " + what);
        kvn.sleep(50);
    }
}
// Runs `check` (expectations only: nothing it does may change the show)
// every 50 ms until it passes, for a change the program makes at its own
// pace (a window shown, a state written, a repaint); after ms (20000 unless
// told) of sleep its last failure fails the script. Gives what `check` gave.
function eventually(check, ms) {
    var limit = ms === undefined ? 20000 : ms;
    for (var slept = 0;; slept += 50) {
        try {
            return check();
        } catch (e) {
            if (slept >= limit)
                throw new Error(e.message + " (still after " + limit + " ms)");
        }
        kvn.sleep(50);
    }
}
// Waits until `n` frames were drawn since kvn.renderGapsStart(), at whatever
// pace the machine draws them: it fails only when no frame is drawn for
// `stallMs` (10000 unless told) of its sleep, as a stalled renderer would.
// Gives the milliseconds it took.
function waitForFrames(n, what, stallMs) {
    var limit = stallMs === undefined ? 10000 : stallMs;
    var start = Date.now();
    for (var last = -1, still = 0;; kvn.sleep(50)) {
        var drawn = Number(kvn.renderGaps().split(",")[1]);
        if (drawn >= n)
            return Date.now() - start;
        if (drawn !== last) {
            last = drawn;
            still = 0;
        } else if ((still += 50) > limit) {
            throw new Error("timed out: " + what + " (" + drawn + " of " + n + " frames, none drawn for " + limit + " ms)");
        }
    }
}
// The pictures the source of input `key` has delivered (its feed's serial).
function sourcePictures(key) {
    return JSON.parse(kvn.sourceStats(key)).serial || 0;
}
// The pictures the source of `key` delivers while `n` frames are drawn.
function picturesOver(key, n) {
    var from = sourcePictures(key);
    kvn.renderGapsStart();
    waitForFrames(n, n + " frames for the pictures of " + key);
    return sourcePictures(key) - from;
}
// Waits until the pictures of a change are in: one since the count `since`
// when given, then none while 10 frames are drawn (20 s at most).
function picturesSettled(key, what, since) {
    if (since !== undefined)
        waitFor(function () { return sourcePictures(key) > since; }, "a new picture: " + what, 20000);
    waitFor(function () { return picturesOver(key, 10) === 0; }, "the pictures drawn: " + what, 20000);
}
// The whole lines of a JSON-lines file a peer appends to, each parsed ([]
// while there is no file); a line still being written waits for the next read.
function jsonLines(path) {
    if (!kvn.fileExists(path))
        return [];
    var text = kvn.readFile(path);
    return text.slice(0, text.lastIndexOf("\n") + 1).split("\n").filter(function (l) { return l; }).map(JSON.parse);
}
// The processors this run may use, from a list such as "0-3,8".
function allowedCpus() {
    var list = /Cpus_allowed_list:\s*(\S+)/.exec(kvn.readFile("/proc/self/status"))[1], cpus = [];
    list.split(",").forEach(function (range) {
        var ends = range.split("-").map(Number);
        for (var c = ends[0]; c <= ends[ends.length - 1]; ++c)
            cpus.push(c);
    });
    return cpus;
}
// A process's user and system time in clock ticks (0 once it is gone).
function processTicks(pid) {
    var text = kvn.readFile("/proc/" + pid + "/stat");
    if (!text)
        return 0;
    var fields = text.substring(text.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]);
}
// Busy clock ticks of the processors `cpus` (stolen ones too), and those of
// this run: the program and the workers of the hog whose pid is in the file
// `hogPidFile` (stress-ng's children). What other work took between two
// readings: (busy - own) over the time by the processors.
function cpuTicks(cpus, hogPidFile) {
    var busy = 0;
    kvn.readFile("/proc/stat").split("\n").forEach(function (line) {
        var m = /^cpu(\d+) +(.*)/.exec(line);
        if (m && cpus.indexOf(Number(m[1])) >= 0) {
            var f = m[2].split(/ +/).map(Number);
            busy += f[0] + f[1] + f[2] + f[5] + f[6] + f[7];  // user nice system irq softirq steal
        }
    });
    var own = processTicks("self"), hog = kvn.fileExists(hogPidFile) ? kvn.readFile(hogPidFile).trim() : "";
    if (hog)
        kvn.readFile("/proc/" + hog + "/task/" + hog + "/children").trim().split(/ +/).forEach(function (pid) {
            if (pid)
                own += processTicks(pid);
        });
    return {busy: busy, own: own};
}
// What other work took of the processors `cpus` since `before`, a cpuTicks
// reading (no hog) taken at `started` (Date.now()): a fraction of their time.
function otherWorkSince(cpus, before, started) {
    var after = cpuTicks(cpus, "");
    return ((after.busy - before.busy) - (after.own - before.own)) / ((Date.now() - started) / 10 * cpus.length);
}
function show() {
    return JSON.parse(kvn.state());
}
// The input of that key in the state, or null.
function input(key) {
    return show().inputs.filter(function (i) { return i.key === key; })[0] || null;
}
// "x,y,w,h[ …];…" as rectangles; rects(title, name) reads kvn.widgetRects.
function rects(a, b) {
    var text = b === undefined ? a : kvn.widgetRects(a, b);
    if (!text)
        return [];
    return text.split(";").map(function (entry) {
        var r = entry.split(" ")[0].split(",").map(Number);
        return {x: r[0], y: r[1], w: r[2], h: r[3]};
    });
}
// The rectangle of one widget, from kvn.widgetRect.
function rectOf(title, name) {
    var r = kvn.widgetRect(title, name).split(";")[0].split(" ")[0].split(",").map(Number);
    if (r.length !== 4 || r.some(isNaN))
        throw new Error("no rectangle for " + name + " in " + title);
    return {x: r[0], y: r[1], w: r[2], h: r[3]};
}
// Whether the Output shows each [x, y, "#RRGGBB"(, tolerance)] point within
// its tolerance (40 unless given) per channel.
function outputIs(points) {
    var got = kvn.outputPixels(points.map(function (p) { return p[0] + "," + p[1]; }).join(";")).split(";");
    return points.every(function (p, i) {
        var c = got[i].split(",").map(Number);
        var want = [1, 3, 5].map(function (at) { return parseInt(p[2].substr(at, 2), 16); });
        var limit = p[3] === undefined ? 40 : p[3];
        return want.every(function (v, k) { return Math.abs(c[k] - v) <= limit; });
    });
}
// Waits (20 s at most) until the Output shows the points (as outputIs reads
// them), then saves it as `file` (output<n>.png unless told) and logs an
// expect-pixel line per point, at its tolerance, for the judge.
var expectOutputSaved = 0;
function expectOutput(what, points, file) {
    var where = points.map(function (p) { return p[0] + "," + p[1]; }).join(";");
    try {
        waitFor(function () { return outputIs(points); }, what, 20000);
    } catch (e) {
        throw new Error(e.message + ": " + kvn.outputPixels(where));
    }
    var png = file || "output" + (++expectOutputSaved) + ".png";
    expectTrue(kvn.saveOutput(png), "saveOutput " + png);
    points.forEach(function (p) {
        kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " " + p[2] + " " + (p[3] === undefined ? 40 : p[3]));
    });
}
// The data folder's settings.json as written (undefined while the program
// is writing it: it is saved 400 ms after a change).
function savedSettings() {
    try {
        return JSON.parse(kvn.readFile("data/settings.json"));
    } catch (e) {
        return undefined;
    }
}
// The Output's pixel at (x, y) as [r, g, b], from kvn.outputPixels.
function outputPixel(x, y) {
    return kvn.outputPixels(x + "," + y).split(",").map(Number);
}
// Waits (eventually) until each [row, column, text] cell of the rows
// kvn.tableRows(title) reads (a table's, else a tree's top-level ones)
// holds the text; a row is its index or the text of its first cell.
function expectCells(title, cells, ms) {
    eventually(function () {
        var rows = kvn.tableRows(title).split("\n").map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 "); });
        cells.forEach(function (c) {
            var row = typeof c[0] === "number" ? rows[c[0]] : rows.filter(function (r) { return r[0] === c[0]; })[0];
            var got = row && row[c[1]];
            expectTrue(got !== undefined && got.indexOf(c[2]) >= 0,
                       title + ", row " + c[0] + ", column " + c[1] + ": " + got + ", not " + c[2]);
        });
    }, ms);
}
// The Scoreboard OCR status once the text recognition engine is probed
// (beside the GUI thread, from start-up).
function ocrStatus() {
    var status;
    waitFor(function () { status = JSON.parse(kvn.route("scoreocr")); return !status.textRecognition.probing; },
            "the text recognition probe", 20000);
    return status;
}
// Whether [r, g, b] is within 8 (or tolerance) of "RRGGBB" on every channel.
function nearHex(rgb, hex, tolerance) {
    var want = [0, 2, 4].map(function (i) { return parseInt(hex.substr(i, 2), 16); });
    var limit = tolerance === undefined ? 8 : tolerance;
    return [0, 1, 2].every(function (i) { return Math.abs(rgb[i] - want[i]) <= limit; });
}
// The browser peer's scenario (tests/browser/): its requests
// browser/requests/<n>.json are handed to handle(request) in order until it
// writes browser/result.json. Gives the result with the number of requests
// served (counted on from `served`) as result.served; throws when no result
// comes within ms (105 s unless told) or the scenario failed.
function serveBrowser(handle, ms, served) {
    var count = served || 0;
    var deadline = Date.now() + (ms || 105000);
    while (!kvn.fileExists("browser/result.json")) {
        var next = "browser/requests/" + (count + 1) + ".json";
        if (kvn.fileExists(next)) {
            if (handle)
                handle(JSON.parse(kvn.readFile(next)));
            ++count;
        }
        if (Date.now() > deadline)
            throw new Error("the browser scenario gave no result; its output: " + kvn.readFile("peers/browser.out"));
        kvn.sleep(50);
    }
    var result = JSON.parse(kvn.readFile("browser/result.json"));
    if (!result.ok)
        throw new Error("the browser scenario failed: " + result.error + "\n" + (result.log || []).join("\n"));
    result.served = count;
    return result;
}
// A request through the script's curl peer (curl_client.sh, which its
// <name>.peers.sh starts): the program writes req-<n>-<request>.png, the
// peer answers with resp-<n>.txt, "<HTTP status> <body>"; gives that text
// without its trailing blanks. curlRequests counts the requests made.
var curlRequests = 0;
function curlRequest(request) {
    var n = ++curlRequests;
    kvn.hook("snapshotPng", "req-" + n + "-" + request + ".png");
    var answer = "resp-" + n + ".txt";
    waitFor(function () { return kvn.fileExists(answer); }, 30000, "curl's answer to " + request);
    return kvn.readFile(answer).replace(/\s+$/, "");
}
// One request to the aiortc call guests (tests/e2e/call_peers/guests.py):
// written as guests/go-<n>.json, answered in guests/done-<n>.json (their
// log, guests.log, in the error when they fail).
var guestRequests = 0;
function guests(request) {
    var n = ++guestRequests;
    kvn.writeFile("guests/go-" + n + ".json", JSON.stringify(request));
    var done = "guests/done-" + n + ".json";
    waitFor(function () { return kvn.fileExists(done); }, "the guests' answer to " + request.do, 40000);
    var answer = JSON.parse(kvn.readFile(done));
    if (answer.error)
        throw new Error("the guests failed " + request.do + ": " + answer.error + "\n" + kvn.readFile("guests.log"));
    return answer;
}
// A line the controller on the LAN (tests/e2e/lan_tcp_caller.py, which a
// "// netns:" run's <name>.peers.sh starts through lan_tcp_caller.sh)
// sends to the TCP API from a LAN address: written as lan-ask-<n>, its
// FUNCTION answer read from lan-answer-<n> (and logged); "link <target>
// <path>" has it flip a link instead, as another account would.
// lanCallBeside(line) sends it while the script goes on: it gives a
// function that waits for its answer.
var lanCalls = 0;
function lanCall(line) {
    var n = ++lanCalls;
    kvn.writeFile("lan-ask-" + n, line);
    waitFor(function () { return kvn.fileExists("lan-answer-" + n); }, "the LAN's answer to " + line, 120000);
    var answer = kvn.readFile("lan-answer-" + n);
    kvn.log("LAN " + line + " -> " + answer);
    return answer;
}
function lanCallBeside(line) {
    var n = lanCalls + 1;
    expectEqual(lanCall("background " + line), "started", "the LAN's call begun: " + line);
    return function () {
        waitFor(function () { return kvn.fileExists("lan-later-" + n); }, "the LAN's answer to " + line, 120000);
        var answer = kvn.readFile("lan-later-" + n);
        kvn.log("LAN " + line + " -> " + answer);
        return answer;
    };
}
// Asks the script's watcher (<name>.watch.sh beside a "// screen:" run) to
// act from outside the program, and waits until it has: the program writes
// go-<action>.png, the watcher answers with done-<action>.txt.
// Waits until a full-screen output has presented a frame begun after this
// call, so that what it shows follows every change made before: a count of
// presents alone once passed on frames drawn before the change while the
// render thread was held up.
function presentedAfterNow(what) {
    var count = function (which) { return Number(kvn.hook("outputs.compositorCount", which)); };
    var begun = count("frame");
    waitFor(function () { return count("presentedFrame") > begun; }, 20000, "a frame presented after " + what);
}
// The screen grabbed from outside (a watcher's "grab-<name>", with
// grab_shown.sh) once it shows `colour` at `point` ("x,y"), or its last
// grab after 20 s; judged after the run as expect-pixel.
function grabShowing(name, point, colour, tolerance) {
    var expected = point + " " + colour + " " + tolerance;
    kvn.writeFile(name + ".expect", expected);
    outside("grab-" + name);
    kvn.log("expect-pixel " + name + ".png " + expected);
}
function outside(action) {
    kvn.saveView("Output", "go-" + action + ".png");
    waitFor(function () { return kvn.fileExists("done-" + action + ".txt"); }, 20000, "the watcher to " + action);
}
// The window geometry a watcher wrote to <name>.geometry (xdotool's
// KEY=number lines) as {X, Y, WIDTH, HEIGHT, …}.
function geometry(name) {
    var out = {};
    kvn.readFile(name + ".geometry").split("\n").forEach(function (line) {
        var kv = line.split("=");
        if (kv.length === 2)
            out[kv[0]] = Number(kv[1]);
    });
    return out;
}
// Runs `step` (script text) once a window titled `title` is up, in the loop
// of whichever modal window turns; without one in ms (20000 unless told),
// `otherwise`. For a step in a window that opens on a later turn, in place
// of later(ms, step) after a guess.
function whenWindow(title, step, otherwise, ms) {
    kvn.when("kvn.windows().split(\"|\").indexOf(" + JSON.stringify(title) + ") >= 0", step, otherwise || "",
             ms === undefined ? 20000 : ms);
}
// Runs `step` once the window titled `title` is the active window, for a
// step that types into it: a window that is up but not yet active (the
// window system activates it a moment later, longer on a busy machine) has
// no field with the keyboard focus, so text typed there is never finished
// (editingFinished) and a click on OK stores the old value.
function whenActive(title, step, otherwise, ms) {
    kvn.when("kvn.activeWindow() === " + JSON.stringify(title), step, otherwise || "", ms === undefined ? 20000 : ms);
}
// Runs `body` inside a modal window that `open()` has the program show on a
// later turn (a test hook that defers it), once a window titled `title`
// shows a button, then waits until `closed()` holds (ms, 30000 unless told).
// A failure inside is kept, any question the window then asks is answered
// "No" and the window cancelled; the failure fails the script once the
// window has closed.
var modalBodies = [], modalFailures = [];
function runModalBody(n, title) {
    try {
        modalBodies[n]();
    } catch (e) {
        modalFailures.push(title + ": " + e.message);
        kvn.answerModal("No", 300);
        kvn.clickButton(title, "Cancel");
    }
}
function inModal(title, open, closed, body, ms) {
    modalBodies.push(body);
    var before = modalFailures.length;
    kvn.when("kvn.widgetRects(" + JSON.stringify(title) + ', "QPushButton") !== ""',
             "runModalBody(" + (modalBodies.length - 1) + ", " + JSON.stringify(title) + ")",
             "modalFailures.push(" + JSON.stringify("no window " + title) + ")", 15000);
    open();
    waitFor(closed, title + " to close", ms === undefined ? 30000 : ms);
    expectEqual(modalFailures.slice(before), [], "the steps in " + title);
}
// The master recorded into `folder` (one WAV for wav_slices.sh): slice(name,
// ms) lets ms pass and logs "slice <name> <from> <to>", in ms of the take;
// elapsed() is how long it has run.
function masterTake(folder) {
    kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
        tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: folder}}}));
    expectEqual(kvn.exec("StartAudioRecording"), "", "the master's recording");
    var began = Date.now();
    var elapsed = function () { return Date.now() - began; };
    return {
        elapsed: elapsed,
        slice: function (name, ms) {
            var from = elapsed(), until = Date.now() + ms;
            while (Date.now() < until)  // kvn.sleep alone may come back early
                kvn.sleep(Math.min(100, until - Date.now()));
            kvn.log("slice " + name + " " + from + " " + elapsed());
        },
    };
}
// The show of the recordings under load: the clip at `clipPath` on air
// with its sound, the clips at `overlayPaths` as overlays 1, 2, ... at a
// third of the frame in the corners, every one looping and playing; once
// the clip plays. Gives {clip, overlays} (the keys).
function clipAndOverlays(clipPath, overlayPaths) {
    var clip = kvn.addInput("Video", JSON.stringify({path: clipPath}));
    var overlays = overlayPaths.map(function (path) { return kvn.addInput("Video", JSON.stringify({path: path})); });
    var all = [clip].concat(overlays);
    all.forEach(function (key) { waitFor(function () { return input(key).duration > 3000; }, 20000, "the clips open"); });
    all.forEach(function (key) { expectEqual(kvn.exec("LoopOn", key), "", "looping"); });
    var corners = [[-0.6, 0.6], [0.6, 0.6], [0.6, -0.6], [-0.6, -0.6]];
    overlays.forEach(function (key, i) {
        var at = corners[i % corners.length];
        kvn.patchInput(key, JSON.stringify({positionMain: {zoom: 0.3, panX: at[0], panY: at[1]}}));
    });
    kvn.exec("Cut", clip);
    kvn.exec("AudioOn", clip);
    all.forEach(function (key) { kvn.exec("Play", key); });
    overlays.forEach(function (key, i) {
        expectEqual(kvn.exec("OverlayInput" + (i + 1) + "In", key), "", "overlay " + (i + 1));
    });
    waitFor(function () { return kvn.sourceStats(clip).indexOf('"fps":') >= 0 && JSON.parse(kvn.sourceStats(clip)).fps > 0; },
            20000, "the clip plays");
    return {clip: clip, overlays: overlays};
}
// A recording of `ms` beside the hog of busy_two_cores.sh, `during()` (if
// given) called just before the stop, `every.step()` (if given) every
// `every.ms` of the take: logs "take-ms <start's call to the stop's answer>
// finished-ms <the stop's answer to its finished line> within-ms <start's
// answer to the stop's call>" for take_judge.sh, what other work took of
// the processors, and the outputs' finished, falls-behind and spell lines.
function loadedTake(ms, during, every) {
    var cpus = allowedCpus(), ticksBefore = cpuTicks(cpus, "peers/hog.pid");
    var asked = Date.now();
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    var started = Date.now();
    for (var next = started + (every ? every.ms : ms); every && next < started + ms; next += every.ms) {
        kvn.sleep(Math.max(0, next - Date.now()));
        every.step();
    }
    kvn.sleep(Math.max(0, started + ms - Date.now()));
    var stopping = Date.now();
    var ticksAfter = cpuTicks(cpus, "peers/hog.pid");
    if (during)
        during();
    expectEqual(kvn.exec("StopRecording"), "", "the stop");
    var stopped = Date.now();
    waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 60000, "the recording finishes");
    kvn.log("take-ms " + (stopped - asked) + " finished-ms " + (Date.now() - stopped) + " within-ms " + (stopping - started));
    var others = ((ticksAfter.busy - ticksBefore.busy) - (ticksAfter.own - ticksBefore.own)) /
                 ((stopping - asked) / 10 * cpus.length);
    kvn.log("other work took " + Math.max(0, Math.round(others * 100)) + " % of the " + cpus.length + " processors");
    kvn.log(kvn.hook("outputs.log").split("\n").filter(function (l) {
        return / finished: |falls behind| of the take /.test(l);
    }).join(" | "));
}

// The /api judge of tests/e2e/api_poller.sh, started by the script's peers
// with WORK/program-pid.txt: the program's id for its own time, the web
// server on the peers' port, and its first answer. The peers' ports.
function startApiJudge() {
    var peers = JSON.parse(kvn.readFile("test-peers.json"));
    kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
    kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
    waitFor(function () { return kvn.fileExists("api-times.txt"); }, "the first /api answer", 10000);
    return peers;
}
