// The function catalogue as the program lists it, with each function's
// category and help, and every listed name reaching a step: only the names
// nothing handles yet answer "Function not found", as an unknown name does.
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}

var catalogue = JSON.parse(kvn.functions());
var byName = {};
catalogue.forEach(function (f) { byName[f.name] = f; });

var known = [
    ["Cut", "Transition", "Cut the Preview Input (or the specified Input) to the Output."],
    ["SetVolume", "Audio", "Set Input volume 0-100 (Value). Prefix with + or - for relative change."],
    ["OverlayInput1In", "Overlay", "Transition the Input into Overlay 1."],
    ["SetLayer10ZoomY", "Input", ""],
    ["ReplayPlay", "Replay", ""],
];
known.forEach(function (k) {
    var f = byName[k[0]];
    if (!f)
        throw new Error(k[0] + " is not listed");
    expectEqual(f.category, k[1], k[0] + "'s category");
    expectEqual(f.description, k[2], k[0] + "'s help");
});
expectEqual(catalogue.length >= 913, true, "every built-in function listed");

// An input to act on, so that most functions get past looking for one.
kvn.addInput("Colour", '{"colour":"#204060"}');
var pending = ["SetLayerAnimated", "SwapLayerAnimated"];
catalogue.forEach(function (f) {
    var answer = kvn.exec(f.name, "1");
    var notFound = answer === "Function not found: " + f.name;
    expectEqual(notFound, pending.indexOf(f.name) >= 0, f.name + " answered " + JSON.stringify(answer) + "; not found");
});
expectEqual(kvn.exec("NoSuchFunction"), "Function not found: NoSuchFunction", "an unknown name");
"function catalogue ok";
