// The QR Code and Clock inputs in the running program: QR symbols on air and
// rendered to files are decoded by zbarimg in qr_clock.check.sh; the
// countdown's zero fires an OnCompletion trigger once, seen in the state.
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function paramsOf(key) { return inputOf(key).source.params || {}; }
function run(fn, input, value) { expectEqual(kvn.exec(fn, input, value || ""), "", fn + " " + (value || "")); }
function repeat(text, count) { var out = ""; for (var i = 0; i < count; ++i) out += text; return out; }

// QR Code on air, then its UTF-8 text, then the hidden render.
var qr = kvn.addInput("QRCode", JSON.stringify({params: {text: "https://kavren.example/vote?id=42"}}));
expectEqual(qr.length > 0, true, "a QR Code input");
// The Output is saved once the source's pictures of the change are in.
run("Cut", qr);
picturesSettled(qr, "the URL's symbol", 0);
expectEqual(kvn.saveOutput("qr_url.png"), true, "the URL's output saved");
var urlPictures = sourcePictures(qr);
run("QRCodeSetText", qr, "Grüße aus Köln");
expectEqual(paramsOf(qr).text, "Grüße aus Köln", "the UTF-8 text stored");
picturesSettled(qr, "the UTF-8 text's symbol", urlPictures);
expectEqual(kvn.saveOutput("qr_utf8.png"), true, "the UTF-8 output saved");
run("__QRRender", qr, "qr_render.png");
expectEqual(kvn.fileExists("qr_render.png"), true, "the rendered file");
expectEqual(kvn.exec("__QRRender", qr, "no_such_folder/qr.png"),
            "Cannot save the QR picture to no_such_folder/qr.png", "a render that cannot be saved");

run("QRCodeSetLevel", qr, " h ");
expectEqual(paramsOf(qr).ecc, "H (30%)", "level ' h '");
expectEqual(kvn.exec("QRCodeSetLevel", qr, "x"), "Unknown level: x (L, M, Q or H)", "an unknown level");
expectEqual(kvn.exec("QRCodeSetText", qr, repeat("a", 2954)), "Text is too long for a QR code (2954 bytes)",
            "a text too long");
expectEqual(paramsOf(qr).text, "Grüße aus Köln", "the text kept after the refusal");

// Clock modes and errors.
var tod = kvn.addInput("Clock");
expectEqual(kvn.exec("ClockStart", tod), "Start is available in Countdown and Stopwatch mode", "Start in Time of Day");
expectEqual(kvn.exec("ClockSet", tod, "10"), "ClockSet is not available in Time of Day mode", "Set in Time of Day");
expectEqual(kvn.exec("ClockSetMode", tod, "Clock"),
            "Unknown mode: Clock (Time of Day, Countdown To, Countdown, Stopwatch, Time Since)", "an unknown mode");
expectEqual(kvn.exec("ClockSetStyle", tod, "Bars"),
            "Unknown style: Bars (Digital, Boxed, Lower Third, Analog, Minimal, Progress Ring)", "an unknown style");
expectEqual(kvn.exec("QRCodeSetText", tod, "x"), "Input is not a QR Code", "a QR function on a clock");
run("ClockSetMode", tod, " countdown to ");
expectEqual(paramsOf(tod).mode, "Countdown To", "' countdown to '");

// A countdown of two seconds fires its OnCompletion trigger once: the
// trigger adds ten seconds to a paused stopwatch.
var watch = kvn.addInput("Clock", JSON.stringify({params: {mode: "Stopwatch"}}));
var countdown = kvn.addInput("Clock", JSON.stringify({params: {mode: "Countdown"}}));
kvn.patchInput(countdown, JSON.stringify({triggers: [{trigger: "OnCompletion", function: "ClockAdd", input: watch, value: "10"}]}));
kvn.sleep(300);
run("ClockSet", countdown, "0:02");
run("ClockStart", countdown);
var started = Date.now();
eventually(function () { expectEqual(inputOf(countdown).state, "Running", "the countdown runs"); });
var fired = -1;
while (Date.now() - started < 6000) {
    var run_ = paramsOf(watch).run;
    if (run_ && run_.value >= 9.99) {
        fired = Date.now() - started;
        break;
    }
    kvn.sleep(50);
}
if (fired < 1500 || fired > 3500)
    throw new Error("the OnCompletion trigger ran " + fired + " ms after the start, not about 2000");
kvn.sleep(1500);
expectEqual(Math.round(paramsOf(watch).run.value), 10, "the trigger ran once");
expectEqual(inputOf(countdown).state, "Completed", "the countdown completed");
"ok";
