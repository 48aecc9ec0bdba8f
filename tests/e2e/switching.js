// A colour input cut to the output is on air.
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}

var key = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var cut = kvn.exec("Cut", key);
if (cut === "Function not found: Cut") {
    "SKIP the Cut function is not in this build";
} else {
    expectEqual(cut, "", "Cut");
    kvn.sleep(200);
    expectEqual(JSON.parse(kvn.state()).active, key, "the active input");
    "switching ok";
}
