// The main window's Settings ▾ and Tools menus as an operator opens them:
// the Settings drop-down offers every page the Settings window has, the
// modules' DeckLink and OSC among them, and choosing one opens the window
// at that page; the Tools menu lists Data Sources Manager once among its
// favourites. main_menus.check.sh reads both menus' grabs with tesseract.
var W = "Settings";
function shown() { return kvn.windows().split("|").indexOf(W) >= 0; }
var tip = rects(kvn.tipButtons("", "Settings"));
expectEqual(tip.length, 1, "one Settings button");
// The drop-down arrow right of the button's main half.
function openSettingsMenu(png, choice) {
    kvn.capturePopup(png, 300, choice);
    kvn.mouse("", tip[0].x + tip[0].w + 5, tip[0].y + Math.floor(tip[0].h / 2), "click");
    waitFor(shown, "the Settings window from the menu's " + choice);
    waitFor(function () { return kvn.hook("settings.page", "") === choice; }, "at " + choice + ": " + kvn.hook("settings.page", ""));
    kvn.closeWindows();
    waitFor(function () { return !shown(); }, "closed");
}
openSettingsMenu("settings-menu.png", "OSC");
openSettingsMenu("settings-menu-2.png", "DeckLink");

kvn.capturePopup("tools.png", 300, "");
kvn.openToolsMenu();
waitFor(function () { return kvn.fileExists("tools.png"); }, "the Tools menu grabbed");
"main menus ok";
