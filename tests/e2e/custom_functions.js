// The Custom functions in the real program, on an operator's own controls
// (no script runs yet): values are coerced and stored in the input's
// params, and the errors come back as text.
expectEqual(kvn.exec("CustomSet", "", "speed=1"), "No Custom input", "no custom input yet");
var key = kvn.addInput("Custom", JSON.stringify({params: {
    controls: [{name: "speed", step: 0.25}, {name: "mode", type: "choice", options: ["Calm", "Wild"]},
               {name: "on", type: "toggle"}]}}));
function values() { return input(key).source.params.values; }
expectEqual(kvn.exec("CustomSet", "", "speed=0.3"), "", "CustomSet without Input");
expectEqual(kvn.exec("CustomSet", key, "speed+=0.3"), "", "a relative change");
expectEqual(kvn.exec("CustomSet", key, "mode=2"), "", "a choice by number");
expectEqual(kvn.exec("CustomTrigger", key, "on"), "", "a toggle flips");
expectEqual(values(), {mode: "Wild", on: true, speed: 0.5}, "the stored values");
expectEqual(kvn.exec("CustomSet", key, "mode=x"),
            "Value must be one of the control's options (or its number, from 1)", "a choice outside the options");
expectEqual(kvn.exec("CustomSet", key, "speed=inf"), "Value must be a number", "an infinite number");
expectEqual(kvn.exec("CustomTrigger", key, "speed"), "\"speed\" is not a button", "a slider is no button");
expectEqual(kvn.exec("CustomSet", key, "=5"), "Value must be name=value", "no name");
var colour = kvn.addInput("Colour", '{"colour":"#204060"}');
expectEqual(kvn.exec("CustomReload", colour), "Input is not a Custom input", "a colour input");
expectEqual(values(), {mode: "Wild", on: true, speed: 0.5}, "failures store nothing");
"custom functions ok";
