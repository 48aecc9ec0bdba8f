// The New Preset box on a 1366x768 screen, as a laptop shows it: its
// picture, read back by tesseract in new_preset_box.check.sh, holds the
// whole hint and the format box.
// screen: 1366x768 1
kvn.captureModal("new-preset.png", 800);
kvn.later(1600, 'kvn.clickButton("New Preset", "Cancel")');
expectTrue(kvn.clickTip("", "New Preset"), "the New button");
expectTrue(kvn.fileExists("new-preset.png"), "the box was captured");
"ok";
