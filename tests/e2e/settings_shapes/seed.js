// The seed start of settings_shapes.sh: once the settings have been saved
// with the modules' own first values (the button deck's), its good copy
// is the one a run of the program leaves.
waitFor(function () {
    return kvn.fileExists("data/settings.json.good") && kvn.readFile("data/settings.json.good").indexOf('"deck"') >= 0;
}, "the settings saved", 30000);
"ok";
