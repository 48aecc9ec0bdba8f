// The Add Input dialog in the running program: its kind list (read by
// tesseract from the window's pictures), favourites and hidden kinds that
// outlive the dialog, Browse of three files, the Number field with and
// without a free placeholder, Change with Cancel and with a new page, the
// List page's play list, and the harness picture. Judged outside: pixels of
// saved outputs, ffprobe on the picture, jq on saved presets, grep on the
// settings INI (input_select.check.sh).
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function inputs() { return JSON.parse(kvn.state()).inputs; }
function byKey(key) {
    var all = inputs();
    for (var i = 0; i < all.length; ++i)
        if (all[i].key === key)
            return all[i];
    return null;
}
var dialog = "Input Select";
function dialogOpen() { return kvn.listItems(dialog) !== ""; }
function openDialog(kind) {
    kvn.openInputSelectModeless(kind);
    waitFor(dialogOpen, 3000, "the dialog opens");
}
function closeDialog() {
    kvn.clickButton(dialog, "Cancel");
    waitFor(function () { return !dialogOpen(); }, 3000, "the dialog closes");
}
// A list item's place; the list scrolled back up first while the item is
// above its top (the list keeps its current kind in view).
function at(text) {
    var xy = kvn.listItemAt(dialog, text).split(",").map(Number);
    for (var turns = 0; xy.length === 2 && xy[1] < 8 && turns < 20; ++turns) {
        kvn.wheel(dialog, 100, 100, 120);
        xy = kvn.listItemAt(dialog, text).split(",").map(Number);
    }
    check(xy.length === 2, "a list item " + text);
    return xy;
}
function contextMenu(text, action) {
    var xy = at(text);
    kvn.capturePopup("", 200, action);
    kvn.mouse(dialog, xy[0], xy[1], "menu");
}
function pick(text) {
    var xy = at(text);
    kvn.mouse(dialog, xy[0], xy[1], "click");
}
var browsing = null;  // the names the open file dialog is to be answered with
var cancelOpen = 'kvn.clickButton("Open", "Cancel")';
function fileDialogLists() {
    var rows = kvn.viewRows("Open").split("|");
    return browsing.every(function (n) { return rows.indexOf(n) >= 0; });
}
// The filter first; the names only once the folder's model lists them all,
// else the dialog takes just the names it has read so far.
function browseAllFiles() {
    kvn.log("file filter " + kvn.pickCombo("Open", 1, 1));
    kvn.when("fileDialogLists()", "browseType()", cancelOpen, 8000);
}
function browseType() {
    var typed = browsing.map(function (n) { return '"' + n + '"'; }).join(" ");
    kvn.log("file dialog " + kvn.typeInto("Open", "", typed, "return"));
}
// Browse on the current page, answering the file dialog with `names` in
// `folder` under its "All Files (*)" filter.
function browse(folder, names) {
    check(kvn.typeInto(dialog, "", folder + "/x", "none"), "the path field");
    browsing = names;
    kvn.when('kvn.viewRows("Open") !== ""', "browseAllFiles()", cancelOpen, 8000);
    check(kvn.click(dialog, "Browse"), "Browse");
}
function centre() { return kvn.outputPixels("960,540").split(",").map(Number); }
function near(rgb, r, g, b) {
    return Math.abs(rgb[0] - r) < 24 && Math.abs(rgb[1] - g) < 24 && Math.abs(rgb[2] - b) < 24;
}
function cutTo(key, r, g, b, png) {
    kvn.exec("Cut", key);
    waitFor(function () { return near(centre(), r, g, b); }, 8000, "the output shows " + key + ": " + centre());
    check(kvn.saveOutput(png), "saved " + png);
}

var media = kvn.readFile("work-folder.txt") + "/media";

// The list as it stands with nothing stored: its top, middle and end.
openDialog("");
kvn.log("kinds " + kvn.listItems(dialog));
check(kvn.snapshotWindow(dialog, "list-top.png"), "list picture");
// A wheel turn scrolls at most a page: the middle, then the end.
kvn.wheel(dialog, 100, 300, -2400);
check(kvn.snapshotWindow(dialog, "list-middle.png"), "list middle picture");
for (var page = 0; page < 3; ++page)
    kvn.wheel(dialog, 100, 300, -2400);
check(kvn.snapshotWindow(dialog, "list-bottom.png"), "list end picture");
for (page = 0; page < 4; ++page)
    kvn.wheel(dialog, 100, 300, 2400);

// A favourite and a hidden kind, then a new dialog. Audio is in the lower
// half of the list, DVD at its top.
kvn.wheel(dialog, 100, 300, -2400);
contextMenu("Audio", "Add to Favourites");
kvn.wheel(dialog, 100, 300, 2400);
contextMenu("DVD", "Hide");
closeDialog();
openDialog("");
var rows = kvn.listItems(dialog).split("|");
kvn.log("kinds again " + rows.join("|"));
check(rows[0] === "★ FAVOURITES" && rows[1].replace("*", "") === "Audio", "Audio is the favourite: " + rows);
check(rows.indexOf("DVD") < 0 && rows.indexOf("*DVD") < 0, "DVD is hidden: " + rows);
check(rows.filter(function (r) { return r.replace("*", "") === "Audio"; }).length === 1, "Audio once: " + rows);
closeDialog();

// Browse of three files on the Video page: a video, a song and a picture.
// The show starts with two free placeholders, which the first two fill.
openDialog("Video");
browse(media, ["clip.MOV", "song.mp3", "photo.PNG"]);
check(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
var added = inputs();
kvn.log("after browse " + added.map(function (i) { return i.number + ":" + i.type; }).join(" "));
check(added.length === 3, "three inputs: " + added.length);
check(added[0].type === "Video" && added[1].type === "AudioFile" && added[2].type === "Image", "the types");
check(added[0].source.path === media + "/clip.MOV" && added[0].source.alpha === true, "the clip's source");
cutTo(added[2].key, 0x20, 0x60, 0xC0, "browse-image.png");
kvn.log("expect-pixel browse-image.png 960,540 #2060C0 12");

// Ten inputs, Number 4, two files: they become 4 and 5.
while (inputs().length < 10)
    kvn.addInput("Colour", JSON.stringify({colour: "#FF0000"}));
var fourth = inputs()[3].key;
openDialog("Video");
check(kvn.typeInto(dialog, "11", "4", "none"), "the Number field shows 11 and takes 4");
browse(media, ["photo.PNG", "song.mp3"]);
check(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
var placed = inputs();
check(placed.length === 12 && placed[3].type === "Image" && placed[4].type === "AudioFile", "new inputs at 4 and 5");
check(placed[5].key === fourth, "the former 4 is 6");

// A free Blank at 4 is filled in place; the second file goes to 5.
kvn.patchInput(placed[3].key, JSON.stringify({type: "Blank", title: "Blank", userBlank: false, source: {}}));
var blank = placed[3].key;
openDialog("Video");
check(kvn.typeInto(dialog, "4", "4", "none"), "Number starts at the free Blank");
browse(media, ["photo.PNG", "clip.MOV"]);
check(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
var filled = inputs();
check(filled.length === 13, "one appended: " + filled.length);
check(filled[3].key === blank && filled[3].type === "Image", "the Blank's key holds the photo");
check(filled[4].type === "Video", "the clip at 5");

// Change, then Cancel: the input is as it was, and the Last Preset keeps it
// so while the dialog is open.
var changing = filled[6].key;
kvn.exec("SavePreset", "", kvn.readFile("work-folder.txt") + "/before.kavr");
kvn.changeInputModeless(changing);
waitFor(dialogOpen, 3000, "the Change dialog opens");
check(byKey(changing).type === "Blank", "a placeholder meanwhile");
kvn.exec("SetInputName", filled[0].key, "Marker");
var last = "";
waitFor(function () {
    last = kvn.readFile(kvn.readFile("work-folder.txt") + "/data/last.kavr");
    return last.indexOf("Marker") >= 0;
}, 8000, "the Last Preset is written");
var lastInputs = JSON.parse(last).state.inputs.filter(function (i) { return i.key === changing; });
check(lastInputs.length === 1 && lastInputs[0].type === "Colour", "the Last Preset keeps the input as it was");
kvn.exec("SetInputName", filled[0].key, filled[0].title);
closeDialog();
waitFor(function () { return byKey(changing).type === "Colour"; }, 3000, "Cancel restores the type");
kvn.exec("SavePreset", "", kvn.readFile("work-folder.txt") + "/after.kavr");
kvn.log("changed key " + changing);

// Change to the Image page: the input shows the picture.
kvn.changeInputModeless(changing);
waitFor(dialogOpen, 3000, "the Change dialog opens");
pick("Image");
check(kvn.typeInto(dialog, "", media + "/photo.PNG", "none"), "the path field");
check(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
check(byKey(changing).type === "Image" && byKey(changing).number === 7, "changed in place to an Image");
kvn.exec("Cut", filled[0].key);
cutTo(changing, 0x20, 0x60, 0xC0, "change-image.png");
kvn.log("expect-pixel change-image.png 960,540 #2060C0 12");

// The List page: the play list's items in order, the address intact.
openDialog("List");
kvn.when('kvn.viewRows("Add") !== ""',
     'kvn.log("list dialog " + kvn.typeInto("Add", "", ' + JSON.stringify(media + "/play.M3U8") + ', "return"))',
     'kvn.clickButton("Add", "Cancel")', 8000);
check(kvn.click(dialog, "Add"), "Add");
kvn.log("list items " + kvn.listItems(dialog));
check(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
var list = inputs()[inputs().length - 1];
kvn.log("list files " + JSON.stringify(list.source.files));
check(list.type === "List", "a List input");
check(JSON.stringify(list.source.files) ===
          JSON.stringify([media + "/clip.MOV", media + "/sub/second.mov", "http://127.0.0.1:9/live.ts"]),
      "the play list's items");
check(list.list.items.length === 3 && list.list.items[2].path === "http://127.0.0.1:9/live.ts", "the list's items");

// The dialog run from the event loop, and from the main window's Add Input
// button: each is answered with Cancel once open (the "[modal]" lines).
var before = inputs().length;
var answered = 0;
var answer = '++answered; kvn.answerModal("Cancel", 0)';
kvn.when("dialogOpen()", answer, "", 8000);
kvn.openInputSelect("Image");
waitFor(function () { return answered === 1 && !dialogOpen(); }, 9000, "the deferred dialog is answered and closes");
kvn.when("dialogOpen()", answer, "", 8000);
check(kvn.clickTip("", "Add a new Input such as a Video, Camera or Image"), "the Add Input button");
check(inputs().length === before, "nothing added by Cancel");

// The harness picture of the Video page.
check(kvn.snapshotInputSelect("Video", "snapshot-video.png"), "the dialog's picture");
kvn.log("expect-media snapshot-video.png stream:v:0:width=1080");
kvn.log("expect-media snapshot-video.png stream:v:0:height=660");
"ok";
