// The second run of macros_settings: the settings file is read whole, not
// set aside: the theme and web port set in the first run, and the ten
// macros with all their steps.
var settings = JSON.parse(kvn.settings());
var macros = settings.ext.macros.macros;
expectEqual(settings.display.theme, "Blue", "the theme of the first run");
expectTrue(settings.web.enabled === true && settings.web.port > 0, "the web settings of the first run");
expectEqual(macros.length, 10, "ten macros");
expectEqual(macros.reduce(function (n, m) { return n + m.steps.length; }, 0), 100000, "all their steps");
expectEqual(kvn.fileExists("data/settings.json.bad"), false, "nothing set aside");
"macros reread ok";
