// The Input Settings window's Source panels and its Triggers, PTZ and
// Tally Lights tabs on the real program: a colour chosen in Qt's colour
// dialog, a web page navigated and resized, photos stepped, the texts of a
// stream and a camera, a video call's panel, a trigger that cuts after a
// fade, a held PTZ button and the tally fields. Judged by the Output's
// pixels (saveOutput PNGs and sampled pixels), tesseract on grabs of the
// window, jq on saved presets, the calls recorder and the check script.
// peers: http
// time-limit: 300
function input(key) {
    return show().inputs.filter(function (i) { return i.key === key; })[0];
}
function centre(r) {
    return {x: r.x + Math.floor(r.w / 2), y: r.y + Math.floor(r.h / 2)};
}
function texts(title) {
    return kvn.widgetTexts(title).split("\n");
}
function hasText(title, line) {
    return texts(title).indexOf(line) >= 0;
}
function windowOf(key) {
    kvn.openInputSettings(key, "");
    var title = "Input: " + input(key).number + " " + input(key).title;
    waitFor(function () { return kvn.windows().split("|").indexOf(title) >= 0; }, "the window " + title);
    return title;
}
// Escape closes a settings window, as the operator would; the web page's
// own windows stay.
function closeWindow(title) {
    kvn.key(title, "Escape");
    waitFor(function () { return kvn.windows().split("|").indexOf(title) < 0; }, "the window " + title + " closed");
}
function closeAll() {
    kvn.windows().split("|").filter(function (t) { return t.indexOf("Input: ") === 0; }).forEach(closeWindow);
}
function rgb(text) {
    return text.split(",").map(Number);
}
function near(c, want, tolerance) {
    for (var i = 0; i < 3; ++i)
        if (Math.abs(c[i] - want[i]) > tolerance)
            return false;
    return true;
}
function outputIs(want, point, tolerance) {
    return near(rgb(kvn.outputPixels(point || "320,180")), want, tolerance || 30);
}
var saves = 0;
function savePreset() {
    var name = "show" + (++saves) + ".kavr";
    expectEqual(kvn.exec("SavePreset", "", name), "", "SavePreset " + name);
    return name;
}
function inputIn(preset, key) {
    return "(.state.inputs[] | select(.key == \"" + key + "\"))";
}
function calls() {
    return JSON.parse(kvn.hook("calls")).map(function (c) { return c.Function + (c.Value ? " " + c.Value : ""); });
}
// The fixed width tells these buttons apart (the style sheet caps their height).
function buttonsOfWidth(title, w) {
    return rects(kvn.widgetRects(title, "QPushButton")).filter(function (r) { return r.w === w; });
}

while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
var work = kvn.readFile("work-folder.txt");
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
// The judges read a few pixels of each Output: a 1080p one only cost
// llvmpipe and the judges' decoding time.
kvn.updateSettings('{"display":{"frameRate":"PAL 25p","outputSize":"640x360"}}');
// The main window's monitors share the GUI thread with the web page: small.
kvn.log("main window " + kvn.resizeMain(640, 400));
// The web page comes first: its engine starts (seconds on a loaded machine)
// while the other panels are judged.
var page = kvn.addInput("Browser", JSON.stringify({path: base + "green.html", browser: {width: 640, height: 360}}));
kvn.patchInput(page, '{"title":"Page"}');  // not the address, which the URL field shows

// --- Colour: Qt's colour dialog answered #FF0000, from Colour and from Transparent.
var colour = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", colour), "", "Cut to the colour");
var C = windowOf(colour);
function pickRed(current) {
    whenWindow("Color", 'kvn.typeInto("Color", ' + JSON.stringify(current) + ', "#ff0000", "return")');
    var swatch = buttonsOfWidth(C, 60);
    expectEqual(swatch.length, 1, "the colour button");
    kvn.mouse(C, centre(swatch[0]).x, centre(swatch[0]).y, "click");
    waitFor(function () { return input(colour).source.colour === "#FF0000"; }, "the colour stored");
}
pickRed("#0000ff");
waitFor(function () { return outputIs([255, 0, 0]); }, "the Output red");
expectTrue(kvn.saveOutput("colour.png"), "saveOutput");
kvn.log("expect-pixel colour.png 320,180 #FF0000 8");
var colourSave = savePreset();
kvn.log("expect-jq " + colourSave + " " + inputIn(colourSave, colour) + ".source.colourMode == \"Colour\"");
expectTrue(kvn.pickCombo(C, 3, 2), "Transparent");  // aspect, mouse click and GO come first
waitFor(function () { return input(colour).source.colourMode === "Transparent"; }, "Transparent");
kvn.patchInput(colour, '{"source":{"colour":"#00FF00"}}');
kvn.sleep(200);
pickRed("#00ff00");
var transparentSave = savePreset();
kvn.log("expect-jq " + transparentSave + " " + inputIn(transparentSave, colour) + ".source.colourMode == \"Colour\"");
kvn.log("expect-jq " + transparentSave + " " + inputIn(transparentSave, colour) + ".source.colour == \"#FF0000\"");
closeAll();

// --- Photos: Next steps to the second still.
var photos = kvn.addInput("Photos", JSON.stringify({path: work + "/photos"}));
expectEqual(kvn.exec("Cut", photos), "", "Cut to the photos");
var P = windowOf(photos);
waitFor(function () { return hasText(P, "QLabel: 1 / 3"); }, "the counter 1 / 3: " + kvn.widgetTexts(P), 10000);
waitFor(function () { return outputIs([255, 0, 0]); }, "the first still on the Output", 10000);
expectTrue(kvn.click(P, "Next"), "Next");
waitFor(function () { return hasText(P, "QLabel: 2 / 3"); }, "the counter 2 / 3");
// Past the slide transition: the second still alone.
waitFor(function () { return outputIs([0, 255, 0], "320,180", 4); }, "the second still on the Output", 10000);
expectTrue(kvn.saveOutput("photos.png"), "saveOutput");
kvn.log("expect-pixel photos.png 320,180 #00FF00 12");
kvn.sleep(100);
expectTrue(kvn.snapshotWindow(P, "photos-window.png"), "the window's grab");
closeAll();

// --- A stream's line and a camera's summary; Frame Queue saved both ways.
var stream = kvn.addInput("Stream", JSON.stringify({streamType: "SRT",
                                                    srt: {hostname: "10.0.0.5", port: 9000, latency: 120}}));
var S = windowOf(stream);
expectTrue(texts(S).some(function (l) { return l.indexOf("QLabel: SRT   srt://10.0.0.5:9000  latency 120 ms") === 0; }),
           "the stream's line: " + kvn.widgetTexts(S));
expectTrue(kvn.snapshotWindow(S, "stream.png"), "the stream's grab");
var panel = rects(kvn.widgetRect(S, "QGroupBox"))[0];
expectTrue(panel, "the Source panel's place");
kvn.log("expect-text stream.png " + [panel.x, panel.y, panel.w, panel.h].join(",") + " srt://10.0.0.5:9000 latency 120 ms");
expectEqual(kvn.exec("RemoveInput", stream), "", "RemoveInput the stream");
closeAll();

var uyvy720 = [{subtype: "UYVY", width: 1280, height: 720, fps: 30}];
expectEqual(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: "\\\\?\\rig#fakecam#1", name: "Fake Cam", colour: "#FF0000", formats: uyvy720}]})), "ok", "the camera rig");
var camera = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Fake Cam", resolution: "1280x720", frameRate: "30"}));
var K = windowOf(camera);
waitFor(function () { return hasText(K, "QLabel: Device: Fake Cam") && hasText(K, "Selected when added: 1280x720, 30 fps"); },
        "the camera's two lines: " + kvn.widgetTexts(K));
expectTrue(kvn.click(K, "Frame Queue (a picture per output frame, up to 1 frame more latency)"), "Frame Queue on");
waitFor(function () { return input(camera).source.frameQueue === true; }, "Frame Queue on");
var queueOn = savePreset();
expectTrue(kvn.click(K, "Frame Queue (a picture per output frame, up to 1 frame more latency)"), "Frame Queue off");
waitFor(function () { return input(camera).source.frameQueue === false; }, "Frame Queue off");
var queueOff = savePreset();
kvn.log("expect-jq " + queueOn + " " + inputIn(queueOn, camera) + ".source.frameQueue == true");
kvn.log("expect-jq " + queueOff + " " + inputIn(queueOff, camera) + ".source.frameQueue == false");
expectEqual(kvn.exec("RemoveInput", camera), "", "RemoveInput the camera");
closeAll();

// --- A video call without a call service.
var call = kvn.addInput("VideoCall", "{}");
var V = windowOf(call);
expectTrue(hasText(V, "QLabel: Waiting for guest (black until a guest joins)"), "waiting: " + kvn.widgetTexts(V));
expectTrue(hasText(V, "QLabel: Sent to the guest"), "the host heading");
var dump = kvn.dumpWidgets(V, 12);
expectTrue(/QPushButton 'Reconnect guest'/.test(dump), "the reconnect button");
expectEqual(kvn.widgetProperty(V, "callReconnect", "enabled"), "false", "reconnect disabled while nobody is connected");
expectTrue(kvn.pickCombo(V, 3, 1), "Connect to Call");
waitFor(function () { return input(call).source.call.tab === "Connect to Call"; }, "connect mode");
eventually(function () {
    var shown = kvn.dumpWidgets(V, 12);
    ["'Copy Guest Link'", "'Received from the guest'"].forEach(function (host) {
        expectTrue(shown.indexOf(host) < 0, host + " hidden in connect mode");
    });
    expectEqual(kvn.widgetProperty(V, "callReconnect", "text"), "Reconnect", "the button renamed");
});
expectTrue(kvn.activate(V), "the call's window active");
expectTrue(kvn.typeInto(V, input(call).source.call.connectId, " ab 12 cd ", "return"), "typing the Call ID");
waitFor(function () { return input(call).source.call.connectId === "ab12cd"; }, "the Call ID without spaces");
// The empty password field is told apart by a text of its own first.
kvn.patchInput(call, '{"source":{"call":{"connectPassword":"old"}}}');
kvn.sleep(300);
expectTrue(kvn.typeInto(V, "old", "s3cretpw", "return"), "typing the connect password");
waitFor(function () { return input(call).source.call.connectPassword === "s3cretpw"; }, "the connect password");
var callSave = savePreset();
kvn.log("expect-jq " + callSave + " " + inputIn(callSave, call) + ".source.call.connectId == \"ab12cd\"");
kvn.sleep(200);
expectTrue(kvn.snapshotWindow(V, "call.png"), "the call's grab");
expectEqual(kvn.exec("RemoveInput", call), "", "RemoveInput the call");
closeAll();

// --- Triggers: OnTransitionIn of input 1 cuts to input 2 after 1500 ms.
var one = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var two = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var three = kvn.addInput("Colour", '{"colour":"#00FF00"}');
expectEqual(kvn.exec("Cut", three), "", "Cut to green");
kvn.openInputSettings(one, "Triggers");
var T = "Input: " + input(one).number + " " + input(one).title;
waitFor(function () { return kvn.windows().split("|").indexOf(T) >= 0; }, "the Triggers window");
expectTrue(kvn.pickCombo(T, 0, 1), "OnTransitionIn");
expectTrue(kvn.activate(T), "the Triggers window active");
expectTrue(kvn.typeInto(T, "Fade", " Cut ", "tab"), "the function");
// Self, Preview and Output, then the inputs in order.
expectTrue(kvn.pickCombo(T, 2, 3 + show().inputs.findIndex(function (i) { return i.key === two; })), "input 2");
expectTrue(kvn.typeInto(T, "0", "1500", "tab"), "the delay");
expectTrue(kvn.click(T, "Add"), "Add");
waitFor(function () { return input(one).triggers.length === 1; }, "a trigger");
var trigger = input(one).triggers[0];
expectEqual(JSON.stringify([trigger.trigger, trigger.function, trigger.input, trigger.delay]),
            JSON.stringify(["OnTransitionIn", "Cut", two, 1500]), "the trigger");
var triggerSave = savePreset();
kvn.log("expect-jq " + triggerSave + " " + inputIn(triggerSave, one) + ".triggers[0].function == \"Cut\"");
// A short fade: input 1 shows on its own before the delayed cut. The delay
// counts from the fade's start: a GUI thread held for half a second beside
// foreign load once left red on air for a frame, too short to be read back.
var fadeStart = Date.now();
expectEqual(kvn.execJson("Fade", JSON.stringify({Input: one, Duration: "100"})), "", "Fade to input 1");
var redAfter = waitFor(function () { return outputIs([255, 0, 0]); }, "input 1 on the Output", 5000);
waitFor(function () { return outputIs([0, 0, 255]); }, "input 2 cut in by the trigger", 8000);
var blueAfter = Date.now() - fadeStart;
kvn.log("red " + redAfter + " ms after the fade began, blue after " + blueAfter + " ms");
expectTrue(blueAfter >= 1450, "the cut waited its delay, not " + blueAfter + " ms");
expectTrue(kvn.saveOutput("triggered.png"), "saveOutput");
kvn.log("expect-pixel triggered.png 320,180 #0000FF 8");
closeAll();

// --- PTZ with "None": a held button, its stop, the picture panned.
var halves = kvn.addInput("Image", JSON.stringify({path: work + "/halves.png"}));
kvn.patchInput(halves, '{"positionMain":{"zoom":2}}');
expectEqual(kvn.exec("Cut", halves), "", "Cut to the halves");
kvn.openInputSettings(halves, "PTZ");
var Z = "Input: " + input(halves).number + " " + input(halves).title;
waitFor(function () { return kvn.windows().split("|").indexOf(Z) >= 0; }, "the PTZ window");
waitFor(function () { return outputIs([0, 0, 255], "320,183") && outputIs([255, 0, 0], "320,177"); }, "the halves zoomed");
expectTrue(kvn.saveOutput("ptz-before.png"), "saveOutput before");
kvn.log("expect-pixel ptz-before.png 320,183 #0000FF 16");
expectTrue(kvn.setFocusTo(Z, "QSlider", 0), "the speed slider");
kvn.key(Z, "Home");
for (var step = 1; step < 30; ++step)
    kvn.key(Z, "Right");
var pad = buttonsOfWidth(Z, 40);
expectEqual(pad.length, 11, "the move pad and the zoom buttons");
var upKey = centre(pad[1]);
kvn.hook("calls.record");
kvn.mouse(Z, upKey.x, upKey.y, "press");
kvn.sleep(300);  // held: the camera moves while the key is down
expectEqual(JSON.stringify(calls()), JSON.stringify(["PTZMoveUp 0.3"]), "held: one move");
kvn.mouse(Z, upKey.x, upKey.y, "release");
expectEqual(JSON.stringify(calls()), JSON.stringify(["PTZMoveUp 0.3", "PTZMoveStop"]), "released: the stop");
waitFor(function () { return outputIs([255, 0, 0], "320,183"); }, "the picture panned");
expectTrue(kvn.saveOutput("ptz-after.png"), "saveOutput after");
kvn.log("expect-pixel ptz-after.png 320,183 #FF0000 16");
expectTrue(kvn.pickCombo(Z, 0, 5), "Sony VISCA over IP");
kvn.answerModal("OK", 800);
expectTrue(kvn.click(Z, "Connect"), "Connect");
waitFor(function () { return input(halves).ptz && input(halves).ptz.deviceType === "Sony VISCA over IP"; }, "the type");
// A camera address (the discard port on loopback): a VISCA camera without one refuses the calls.
kvn.patchInput(halves, '{"ptz":{"deviceType":"Sony VISCA over IP","address":"127.0.0.1:9"}}');
kvn.hook("calls.record");
kvn.mouse(Z, upKey.x, upKey.y, "press");
closeWindow(Z);
waitFor(function () { return calls().indexOf("PTZMoveStop") >= 0; }, "the stop when the window closes: " + calls());
kvn.mouse("", 5, 5, "release");

// --- Tally Lights with the port list ["ttyKVN0"].
expectEqual(kvn.hook("inputsettings.ports", '["ttyKVN0"]'), "ok", "the port list");
kvn.openInputSettings(one, "Tally Lights");
waitFor(function () { return kvn.windows().split("|").indexOf(T) >= 0; }, "the Tally window");
expectTrue(hasText(T, "QLabel: Disabled"), "Disabled at first");
expectTrue(kvn.pickCombo(T, 0, 1), "ttyKVN0");
waitFor(function () { return input(one).comPort === "ttyKVN0" && hasText(T, "QLabel: Enabled"); }, "Enabled");
var portSave = savePreset();
kvn.log("expect-jq " + portSave + " " + inputIn(portSave, one) + ".comPort == \"ttyKVN0\"");
expectTrue(kvn.pickCombo(T, 1, 2), "number 3");
expectTrue(kvn.pickCombo(T, 0, 0), "None");
waitFor(function () { return input(one).comPort === undefined && hasText(T, "QLabel: Disabled"); }, "Disabled again");
var noneSave = savePreset();
kvn.log("expect-jq " + noneSave + " " + inputIn(noneSave, one) + " | has(\"comPort\") == false");
kvn.log("expect-jq " + noneSave + " " + inputIn(noneSave, one) + ".tallyNumber == 3");
expectTrue(kvn.snapshotWindow(T, "tally.png"), "the Tally grab");
closeAll();

// --- A web page: the peer's blue page typed with Enter, an empty Enter, the size through Apply.
expectEqual(kvn.exec("Cut", page), "", "Cut to the page");
waitFor(function () { return outputIs([0, 255, 0]); }, "the green page on the Output", 90000);
var B = windowOf(page);
expectTrue(kvn.activate(B), "the page's window active");
kvn.hook("calls.record");
expectTrue(kvn.typeInto(B, base + "green.html", base + "blue.html", "return"), "typing the address");
// Within 3 s on an idle machine; a starved two-core one takes far longer.
var blueIn = waitFor(function () { return outputIs([0, 0, 255]); }, "the blue page on the Output", 60000);
kvn.log("the typed page on air after " + blueIn + " ms");
expectTrue(kvn.saveOutput("page.png"), "saveOutput");
kvn.log("expect-pixel page.png 320,180 #0000FF 12");
expectTrue(kvn.typeInto(B, base + "blue.html", " ", "return"), "an empty address");
waitFor(function () { return calls().length === 2; }, "two navigations: " + calls());
expectEqual(JSON.stringify(calls()), JSON.stringify(["BrowserNavigate " + base + "blue.html", "BrowserNavigate"]),
            "the navigations");
expectTrue(kvn.typeInto(B, "640", "800", "tab"), "typing the width");
kvn.sleep(300);
expectEqual(input(page).source.browser.width, 640, "the width waits for Apply");
expectTrue(kvn.click(B, "Apply"), "Apply");
waitFor(function () { return input(page).source.browser.width === 800; }, "the width applied");
var pageSave = savePreset();
kvn.log("expect-jq " + pageSave + " " + inputIn(pageSave, page) + ".source.browser.width == 800");
closeAll();
"ok";
