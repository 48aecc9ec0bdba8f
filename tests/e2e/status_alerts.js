// The status alert as the operator sees it blink: "NO RECORDING" while no
// recording runs, "LOW VOLUME" after a second of a silent master, and
// "FADE TO BLACK" over both while the output is faded to black.
// The alert is chosen every frame: wait a little for it to follow.
function expectAlert(expected, what) {
    for (var waited = 0; waited < 3000 && kvn.alert() !== expected; waited += 50)
        kvn.sleep(50);
    expectEqual(kvn.alert(), expected, what);
}

expectAlert("", "no alert is on by default");
kvn.updateSettings(JSON.stringify({alerts: {noRecording: true}}));
expectAlert("NO RECORDING", "with noRecording on");
expectEqual(kvn.hook("setOutputsStatus", '{"recording":true}'), "ok", "a recording runs");
expectAlert("", "while recording");
expectEqual(kvn.hook("setOutputsStatus", '{"recording":false,"pinned":false}'), "ok", "the recording stops");
expectAlert("NO RECORDING", "after the recording");

// No input sounds: the master is silent, below any level.
kvn.updateSettings(JSON.stringify({alerts: {volume: true, volumeDb: -40, volumeSeconds: 0, ftb: true}}));
expectAlert("LOW VOLUME", "a quiet master");
expectEqual(kvn.exec("FadeToBlack"), "", "FadeToBlack");
expectAlert("FADE TO BLACK", "faded to black, over the quiet master");
expectEqual(kvn.exec("FadeToBlack"), "", "FadeToBlack again");
expectAlert("LOW VOLUME", "back from black");
kvn.updateSettings(JSON.stringify({alerts: {volume: false, noRecording: false}}));
expectAlert("", "every alert off");
"status alerts ok";
