// Merge patches of the show and the settings take the store's road: the
// settings are saved to settings.json, refused patches change nothing.

kvn.updateSettings('{"options":{"confirmExit":false},"recentPresets":["a.kavr"]}');
var settings = JSON.parse(kvn.settings());
expectEqual(settings.options.confirmExit, false, "the patched option");
expectEqual(settings.web.enabled, false, "a setting the patch left alone");
// settings.json follows 400 ms after a change.
eventually(function () {
    var saved = savedSettings();
    expectEqual(saved && saved.options.confirmExit, false, "settings.json");
    expectEqual(saved.recentPresets.join(), "a.kavr", "settings.json");
});

var key = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.updateState('{"presetName":"Patched show","ui":{"locked":true}}');
kvn.patchInput(key, '{"positionMain":{"zoom":0.5}}');
var state = JSON.parse(kvn.state());
expectEqual(state.presetName, "Patched show", "the patched show");
expectEqual(state.ui.locked, true, "a nested member");
var input = state.inputs.filter(function (i) { return i.key === key; })[0];
expectEqual(input.positionMain.zoom, 0.5, "the patched input");
expectEqual(input.positionMain.zoomX, 1, "its neighbour");

// Patches that are no JSON object, or no JSON at all, are refused.
var before = kvn.state();
["[]", "null", "5", "{\"presetName\":", ""].forEach(function (bad) {
    kvn.updateState(bad);
    kvn.patchInput(key, bad);
});
expectEqual(kvn.state(), before, "the show after refused patches");
expectEqual(kvn.addInput("Colour", "{broken"), "", "an input from malformed JSON");
"patching ok";
