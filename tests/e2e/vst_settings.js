// Settings > VST Plugins: the scanned plug-ins with their versions and
// paths and "N plugins", a module without a factory under Failed Modules
// with its error; Add Folder (the directory dialog answered here, once
// cancelled) appends to "vst"."folders" of settings.json, "Scanning…" shows
// with Rescan disabled, and the folder's plug-in joins the table when the
// scan ends; the same folder again leaves one entry; Remove takes it out.
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => !dump().scanning && dump().available.length === 2, 10000, "the scan of the run's folder");
const work = kvn.readFile("work-folder.txt");
const extra = work + "/extra";
const S = "Settings";
const texts = () => kvn.widgetTexts(S).split("\n");
const folders = () => JSON.parse(kvn.settings()).vst.folders;

kvn.openSettings("vst");
waitFor(() => texts().indexOf("QLabel: 2 plugins") >= 0, 5000, "the VST Plugins page");
expectEqual(kvn.tableRows(S).split("\n"), [
    "KvnGain ¦ Kavren Tests ¦ Fx ¦ 1.0.0 ¦ " + work + "/vst3/KvnGain.vst3",
    "KvnZoo ¦ Kavren Tests ¦ Fx|Tools ¦ 1.0.0 ¦ " + work + "/vst3/KvnZoo.vst3"], "the installed plug-ins");
const lists = () => kvn.listItems(S).split("||");
expectEqual(lists()[0], "", "no folders of the user's");
expectTrue(lists()[1].indexOf(work + "/vst3/KvnNoFactory.vst3 — The module exports no GetPluginFactory") === 0,
           "the failed module: " + lists()[1]);

const dialog = 'kvn.windows().split("|").indexOf("VST3 Plugin Folder") >= 0';
kvn.when(dialog, 'kvn.clickButton("VST3 Plugin Folder", "Cancel")', 'kvn.log("no folder dialog")', 8000);
expectTrue(kvn.click(S, "Add Folder"), "Add Folder");
expectEqual(folders(), [], "Cancel adds nothing");

function addFolder() {
    kvn.when(dialog, 'kvn.typeInto("VST3 Plugin Folder", "", ' + JSON.stringify(extra) + ', "return")',
             'kvn.log("no folder dialog")', 8000);
    expectTrue(kvn.click(S, "Add Folder"), "Add Folder");
}
addFolder();
expectEqual(folders(), [extra], "the folder added");
expectEqual(lists()[0], extra, "the folder list at once");
waitFor(() => texts().indexOf("QLabel: Scanning…") >= 0, 1000, "Scanning…");
expectEqual(kvn.click(S, "Rescan"), false, "Rescan disabled while scanning");
waitFor(() => texts().indexOf("QLabel: 3 plugins") >= 0, 10000, "the scan's end");
expectTrue(kvn.tableRows(S).split("\n").indexOf("KvnMisbehaving ¦ Kavren Tests ¦ Fx ¦ 1.0.0 ¦ " + extra + "/KvnSlow.vst3") >= 0,
           "the folder's plug-in in the table");
waitFor(() => JSON.stringify(JSON.parse(kvn.readFile(work + "/data/settings.json")).vst.folders) === JSON.stringify([extra]),
        3000, "vst.folders in settings.json");

addFolder();
expectEqual(folders(), [extra], "the same folder again: one entry");
expectTrue(kvn.click(S, "Remove"), "Remove");
expectEqual(folders(), [extra], "Remove without a selected folder does nothing");

const [x, y] = kvn.listItemAt(S, extra).split(",").map(Number);
kvn.mouse(S, x, y, "click");
expectTrue(kvn.click(S, "Remove"), "Remove");
expectEqual(folders(), [], "the folder removed");
"vst settings ok";
