// Named functions through the script object: failures come back as text,
// never as an exception, and the catalogue lists every function.
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}

expectEqual(kvn.exec("Nope"), "Function not found: Nope", "an unknown function");
expectEqual(kvn.execJson("Nope", '{"Input":"1"}'), "Function not found: Nope", "an unknown function with JSON");
expectEqual(kvn.execJson("Cut", "[1] x"), "bad JSON", "parameters that are not one JSON value");

var catalogue = JSON.parse(kvn.functions());
var cut = catalogue.filter(function (f) { return f.name === "Cut"; });
expectEqual(cut.length, 1, "Cut in the catalogue");
expectEqual(Object.keys(cut[0]).join(","), "category,name", "what the catalogue lists");
expectEqual(kvn.hook("noSuchHook"), "no hook noSuchHook", "an unregistered hook");
expectEqual(kvn.route("noSuchRoute"), "", "an unregistered route");
"functions ok";
