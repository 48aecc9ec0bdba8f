// The Setup windows of the meeting services on the shared window code check
// what was typed before they ask for an input: with no input of the kind,
// Connect with an empty link and with text that holds none says to paste
// the link, and only a good link is answered "Add … input first." Each
// answer is read by tesseract from the window's error line.
var setups = [
    {dialog: "telemostSetup", title: "Telemost Setup", link: "https://telemost.yandex.ru/j/12345678901",
     noInput: "Add a Telemost input first."},
    {dialog: "jitsiSetup", title: "Jitsi Setup", link: "https://meet.example.org/BarRoom",
     noInput: "Add a Jitsi input first."},
    {dialog: "teamsSetup", title: "Teams Setup", link: "https://teams.live.com/meet/9876543210?p=abc",
     noInput: "Add a Teams input first."},
    {dialog: "mtslinkSetup", title: "MTS Link Setup", link: "https://my.mts-link.ru/j/123/456",
     noInput: "Add an MTS Link input first."},
];
// Connect, then the error line's text, and what tesseract must read in it.
function connectSays(s, png, words) {
    expectTrue(kvn.clickButton(s.title, "Connect"), s.title + ": Connect");
    // Pictured once the window has grown to the line's height (the window
    // system answers the resize later): its lowest row lies on the page's
    // light background, not on the footer.
    var r;
    waitFor(function () {
        r = rectOf(s.title, "setupError");
        var px = kvn.windowPixels(s.title, (r.x + r.w - 2) + "," + (r.y + r.h - 1)).split(",").map(Number);
        return px[0] > 200 && px[1] > 200 && px[2] > 200;
    }, s.title + ": the window grown to its error line");
    expectTrue(kvn.snapshotWindow(s.title, png), s.title + ": the window's picture");
    kvn.log("expect-text " + png + " " + [r.x, r.y, r.w, r.h].join(",") + " " + words);
    return kvn.widgetTexts(s.title);
}
setups.forEach(function (s, n) {
    kvn.openDialog(s.dialog);
    waitFor(function () { return kvn.widgetTexts(s.title) !== ""; }, s.title);
    kvn.sleep(100);  // fitToScreen runs on the event loop's next turn
    var said = connectSays(s, "setup-" + n + "-empty.png", "Paste the meeting link");
    expectTrue(said.indexOf("Paste the meeting link") >= 0 && said.indexOf(s.noInput) < 0, s.title + ", empty: " + said);
    expectTrue(kvn.typeInto(s.title, "", "see you at ten", "stay"), s.title + ": text without a link");
    said = connectSays(s, "setup-" + n + "-text.png", "Paste the meeting link");
    expectTrue(said.indexOf("Paste the meeting link") >= 0, s.title + ", no link in the text: " + said);
    expectTrue(kvn.typeInto(s.title, "see you at ten", s.link, "stay"), s.title + ": a good link");
    said = connectSays(s, "setup-" + n + "-link.png", s.noInput);
    expectTrue(said.indexOf(s.noInput) >= 0, s.title + ", a good link: " + said);
    expectTrue(kvn.clickButton(s.title, "Cancel"), s.title + ": Cancel");
    waitFor(function () { return kvn.widgetTexts(s.title) === ""; }, s.title + " closed");
});
"ok";
