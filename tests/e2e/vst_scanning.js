// env: KVN_TEST_SCAN_GATE=scan-gate
// Add Plugin while the first VST3 scan runs: the scan of the run's folder
// is held open (KvnWait answers once scan-gate exists), the dialog says
// "Scanning VST3 plugins…" with OK disabled, and once the scan ends it lists
// what it found (Debian's zam-plugins) and adds the one chosen.
// Steps of the dialog's own loop run in the script's global scope.
var dump = () => JSON.parse(kvn.hook("vstDump", ""));
var P = "Add Plugin", W = "Audio Settings - Master";
var choice = prop => kvn.widgetProperty(P, "pluginChoice", prop);
var seen = {};
var zams = kvn.readFile("zam-count.txt").trim();
if (zams === "0")
    "SKIP zam-plugins are not installed";
else {
expectTrue(dump().scanning, "the first scan still runs");
kvn.openAudioSettings("master");
waitFor(() => kvn.windows().split("|").indexOf(W) >= 0, 5000, "the master's Audio Settings");
expectEqual(kvn.selectTab(W, "Plugins"), true, "the Plugins page");

whenWindow(P, 'seen.during = [choice("currentText"), choice("count"), kvn.widgetProperty(P, "pluginOk", "enabled")];'
              + ' kvn.writeFile("scan-gate", "")');
kvn.when('Number(choice("count")) > 1',
         'kvn.pickCombo(P, 1, 1); seen.chosen = choice("currentText");'
         + ' seen.after = [choice("count"), kvn.widgetProperty(P, "pluginOk", "enabled")]; kvn.clickButton(P, "OK")',
         'kvn.clickButton(P, "Cancel")', 60000);
expectEqual(kvn.clickTip(W, "Add Plugin"), true, "Add Plugin");
expectEqual(seen.during, ["Scanning VST3 plugins…", "1", "false"], "the dialog while the scan runs");
const found = dump().available.map(a => a.name);
expectEqual(seen.after, [String(found.length), "true"], "every plug-in the scan found offered, OK enabled");
expectTrue(found.filter(n => /^Zam/.test(n)).length >= Number(zams), "the zam-plugins found: " + found);
const added = show().audio.fx.master.plugins;
expectEqual(added.length, 1, "one plug-in added");
expectEqual(seen.chosen.indexOf(added[0].name + " ("), 0, "the one chosen: " + seen.chosen + ", added " + added[0].name);
"add plugin while scanning ok";
}
