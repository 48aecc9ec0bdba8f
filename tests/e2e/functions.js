// Named functions through the script object: they change the show, their
// failures come back as text (never as an exception), and the catalogue
// lists every function.

function inputOf(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

var key = kvn.addInput("Colour", '{"colour":"#204060"}');
expectEqual(kvn.exec("SetZoom", key, "0.5"), "", "SetZoom");
expectEqual(kvn.exec("MirrorOn", key), "", "MirrorOn");
expectEqual(kvn.execJson("SetPanX", JSON.stringify({Input: key, Value: 2})), "", "SetPanX with a number");
var input = inputOf(key);
expectEqual(input.positionMain.zoom, 0.5, "the zoom");
expectEqual(input.positionMain.panX, 2, "the pan");
expectEqual(input.mirror, true, "the mirror");
expectEqual(kvn.exec("SetZoom", "no such input", "1"), "Input not found", "an unknown input");

expectEqual(kvn.exec("Nope"), "Function not found: Nope", "an unknown function");
expectEqual(kvn.execJson("Nope", '{"Input":"1"}'), "Function not found: Nope", "an unknown function with JSON");
expectEqual(kvn.execJson("Cut", "[1] x"), "bad JSON", "parameters that are not one JSON value");

var catalogue = JSON.parse(kvn.functions());
var cut = catalogue.filter(function (f) { return f.name === "Cut"; });
expectEqual(cut.length, 1, "Cut in the catalogue");
expectEqual(Object.keys(cut[0]).sort().join(","), "category,description,name,params", "what the catalogue lists");
expectEqual(kvn.hook("noSuchHook"), "no hook noSuchHook", "an unregistered hook");
expectEqual(kvn.route("noSuchRoute"), "", "an unregistered route");
"functions ok";
