// A show saved as a preset and opened again through the preset functions.
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; });
    return inputs.length === 1 ? inputs[0] : null;
}

var key = kvn.addInput("Colour", '{"colour":"#3366FF"}');
kvn.patchInput(key, '{"title":"Saved colour"}');
expectEqual(kvn.exec("SavePreset", "", "show.kavr"), "", "SavePreset");
expectEqual(JSON.parse(kvn.readFile("show.kavr")).format, "Kavren-preset", "the preset file");
expectEqual(JSON.parse(kvn.state()).presetName, "show", "the show's name after saving");

kvn.patchInput(key, '{"title":"Changed after saving"}');
kvn.addInput("Colour");
var count = JSON.parse(kvn.state()).inputs.length;
expectEqual(kvn.exec("OpenPreset", "", "show.kavr"), "", "OpenPreset");
eventually(function () {
    expectEqual(inputOf(key).title, "Saved colour", "the saved input");
    expectEqual(inputOf(key).source.colour, "#3366FF", "the saved source");
    expectEqual(JSON.parse(kvn.state()).inputs.length, count - 1, "inputs after opening");
});

expectEqual(kvn.exec("SavePreset", "", "notes.txt").indexOf("Unable to save notes.txt: not a preset file"), 0,
            "saving to a file that is no preset");
expectEqual(kvn.fileExists("notes.txt"), false, "the refused file");
"presets ok";
