// The Button Deck on the real program: the default deck stored on empty
// settings, presses and page changes over HTTP (curl, deck.peers.sh) with
// the route's exact replies, a press that cuts (pixels of the Output
// snapshot), the deck inside /statejson, "DeckPress" toggling fade to black,
// hostile stored decks and a button that presses itself.

var requests = 0;
// One request by curl: [status, body].
function ask(method, path) {
    requests += 1;
    var n = requests;
    var name = method + "-" + path.replace(/\//g, "_").replace("?", "Q").replace(/&/g, "A").replace(/=/g, "E");
    kvn.hook("snapshotPng", "req-" + n + "-" + name + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var text = kvn.readFile("resp-" + n + ".txt");
    expectTrue(text.indexOf("curl failed") !== 0, "curl for " + path + ": " + text);
    var cut = text.indexOf("\n");
    return [Number(text.substring(0, cut)), text.substring(cut + 1)];
}
function expectReply(method, path, status, body) {
    var reply = ask(method, path);
    expectEqual(reply, [status, body], method + " " + path);
}

// The default deck is stored at start.
waitFor(function () {
    return kvn.fileExists("data/settings.json") && JSON.parse(kvn.readFile("data/settings.json")).ext &&
        JSON.parse(kvn.readFile("data/settings.json")).ext.deck !== undefined;
}, 5000, "ext.deck in settings.json");
expectEqual(JSON.parse(kvn.readFile("data/settings.json")).ext.deck.pages[0].name, "Main", "the stored deck");

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: port}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(green, '{"title":"<b>x</b>"}');

var config = JSON.parse(ask("GET", "/deck/config")[1]);
expectEqual(config.pages.length, 1, "one page");
expectEqual([config.pages[0].name, config.pages[0].rows, config.pages[0].cols, config.pages[0].buttons.length],
            ["Main", 3, 6, 18], "the Main page");
expectEqual(config.pages[0].buttons[1].label, "2\n<b>x</b>", "a title as written");
expectEqual(config.pages[0].buttons[17], {empty: true}, "the last button is empty");

// CUT: red on Program, green in Preview, then the press.
expectEqual(kvn.exec("Cut", red), "", "red on Program");
expectEqual(kvn.exec("PreviewInput", green), "", "green in Preview");
expectReply("POST", "/deck/press?page=1&index=7", 200, '{"errors":[],"ok":true}');
waitFor(function () { return show().active === green; }, 20000, "green on Program");
waitFor(function () { return outputIs([[320, 180, "#00FF00", 24]]); }, "green on the Output", 20000);
// The snapshot's scaled capture is read back a few frames behind.
kvn.renderGapsStart();
waitForFrames(6, "frames of green");
expectEqual(kvn.hook("snapshot", "640|cut.jpg|output"), "ok", "the Output snapshot");
kvn.log("expect-pixel cut.jpg 320,180 #00FF00 24");

// The program's own state document carries the deck.
var state = JSON.parse(ask("GET", "/api/kavren")[1]);
expectEqual(state.deck.pages.length, 1, "the deck in the state document");
expectEqual(state.deck.state.tally.slice(0, 2), [2, 1], "red (button 1) in Preview, green (2) on Program");

// DeckPress "1,9" is FTB.
expectEqual(kvn.exec("DeckPress", "", "1,9"), "", "DeckPress 1,9");
waitFor(function () { return show().fadeToBlack === true; }, 5000, "fade to black on");
expectEqual(kvn.exec("DeckPress", "", "1,9"), "", "DeckPress 1,9 again");
waitFor(function () { return show().fadeToBlack === false; }, 5000, "fade to black off");
expectTrue(kvn.exec("DeckPress", "", "4,1").indexOf("DeckPress: no button 1 on page 4") >= 0, "no page 4");
expectTrue(kvn.exec("DeckPage", "", "previous") === "", "previous on page 1 wraps");

// Wrong methods and numbers.
expectReply("PUT", "/deck", 405, "Method Not Allowed");
expectReply("GET", "/deck/press", 405, '{"errors":["Use POST"],"ok":false}');
expectReply("POST", "/deck/press?page=1", 404, '{"errors":["No such button"],"ok":false}');
expectReply("POST", "/deck/press?page=1&index=18", 400, '{"errors":["This button is empty"],"ok":false}');
expectReply("GET", "/deck/state?page=0", 404, '{"error":"No such page"}');
expectReply("POST", "/deck/page?page=2", 404, '{"errors":["No such page"],"ok":false}');
expectReply("POST", "/deck/page?page=1abc", 200, '{"ok":true}');
expectReply("GET", "/deck/nothing", 404, "Not found");
var page = ask("GET", "/deck");
expectEqual(page[0], 200, "the page");
expectTrue(page[1].indexOf("<title>Button Deck - Kavren</title>") >= 0, "the page's title");

// Hostile stored decks: not an object is ignored, sizes are clamped,
// strings for numbers keep the defaults.
kvn.updateSettings(JSON.stringify({ext: {deck: "x"}}));
expectEqual(JSON.parse(ask("GET", "/deck/config")[1]).pages[0].name, "Main", "\"x\" leaves the deck");
kvn.updateSettings(JSON.stringify({ext: {deck: {pages: [{name: "Odd", rows: 0, cols: 40},
                                                         {name: "Strings", rows: "2", cols: "x"}]}}}));
config = JSON.parse(ask("GET", "/deck/config")[1]);
expectEqual(config.pages.map(function (p) { return [p.name, p.rows, p.cols, p.buttons.length]; }),
            [["Odd", 1, 16, 16], ["Strings", 3, 6, 18]], "clamped and defaulted pages");

// A button that presses itself stops with an error instead of overflowing.
kvn.updateSettings(JSON.stringify({ext: {deck: {pages: [{name: "Loop", rows: 1, cols: 1, buttons: [
    {label: "Loop", actions: [{function: "DeckPress", value: "1,1"}]}]}]}}}));
expectReply("POST", "/deck/press?page=1&index=1", 200,
            '{"errors":["Deck: buttons press each other too deeply"],"ok":false}');
expectTrue(kvn.exec("DeckPress", "", "Loop").indexOf("Deck: buttons press each other too deeply") >= 0,
           "DeckPress by label");
// settings.json is written 400 ms after a change.
waitFor(function () {
    var saved = savedSettings();
    return saved && saved.ext.deck.pages[0].name === "Loop" && saved.ext.deck.pages[0].cols === 1;
}, "settings.json with the Loop page", 20000);
kvn.log("expect-jq data/settings.json .ext.deck.pages[0].name==\"Loop\" and .ext.deck.pages[0].cols==1");
kvn.log("expect-jq data/settings.json .ext.deck.pages[0].buttons[0].fontSize==0");
"ok";
