// netns:
// screen: 1366x768 1
// time-limit: 150
// A Video Call card's right-click menu on a laptop's screen, as an
// operator meets it: the card sits low, the menu opens upward (pushed up
// from the screen's bottom, so its height sets every entry's place), and its
// entries stand at the same places on the screen with and without an
// aiortc guest (the menu's geometry read back), Disconnect only disabled
// without one. Disconnect of the guest on air asks first, naming the
// guest; after No the guest is still connected. Bad input: the menu open
// while the guest joins (its Disconnect stays disabled and does nothing),
// Disconnect twice (one question, one hang-up, after Yes), the guest
// leaving while the question is open (it closes by itself and nothing is
// hung up twice). call_menu_places.check.sh reads the questions asked.
function call(key) { return input(key).source.call || {}; }
function connected(key) { return call(key).connected === true; }
function cards() { return rects(kvn.widgetRects("", "kvn::InputCard")); }
function byes(guest) {
    return guests({do: "messages", guest: guest}).messages.filter(function (m) { return m === '{"type":"bye"}'; }).length;
}
function logLines(part) {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) { return l.indexOf(part) >= 0; }).length;
}
var shots = 0;
// The menu of the call card, right-clicked at `at`: its geometry on the
// screen; `action` chosen from it (empty: none).
function menu(at, action) {
    var png = "menu-" + (++shots) + ".png";
    kvn.capturePopup(png, 300, action || "");
    expectEqual(kvn.mouse("", at.x, at.y, "right"), "kvn::MonitorView", "the right press lands on the picture");
    return JSON.parse(kvn.readFile(png.replace(".png", ".json")));
}
function places(m) {
    return m.items.map(function (i) { return [i.text, i.x, i.y, i.w, i.h].join(" "); });
}
function entry(m, text) { return m.items.filter(function (i) { return i.text === text; })[0]; }
function join(guest, name) {
    var joined = guests({do: "join", guest: guest, name: name, password: "pa", size: [320, 180], wait: true});
    expectEqual([joined.status, joined.state], [200, "connected"], "the guest joins: " + joined.body);
}

kvn.updateSettings(JSON.stringify({web: {enabled: true, port: 8088, callCloud: false}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
// Other inputs first: the call card comes last, on the lowest row.
for (var i = 0; i < 11; ++i)
    kvn.addInput("Colour", JSON.stringify({colour: "#203040"}));
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
var card = eventually(function () {
    var all = cards();
    expectEqual(all.length, 12, "twelve cards");
    return all[11];
});
// Low on the picture, as an operator's right click on the card.
var at = {x: card.x + Math.floor(card.w / 2), y: card.y + 18 + Math.floor(card.w * 9 / 16) - 6};
kvn.log("call card " + JSON.stringify(card) + ", right click at " + JSON.stringify(at));

// Without a guest: every entry there, Disconnect disabled.
var idle = menu(at);
var clickY = idle.window.y + at.y;
// Too low for it to open below the pointer: it reaches up above it, and
// where each entry lands hangs on how many there are.
expectTrue(idle.y < clickY && idle.y + idle.h >= 760, "the menu pushed up from the low card: " + JSON.stringify(idle) +
           ", the click at " + clickY);
expectEqual(entry(idle, "Disconnect").enabled, false, "Disconnect disabled without a guest");
expectTrue(entry(idle, "Open Call Manager").enabled, "Open Call Manager");

// The menu open while the guest joins: its Disconnect was built disabled and does nothing.
kvn.later(50, 'kvn.writeFile("guests/go-1.json", JSON.stringify({do: "join", guest: "ada", name: "Ada", ' +
          'password: "pa", size: [320, 180], wait: true}))');
kvn.when("connected(" + JSON.stringify(key) + ")", 'kvn.capturePopup("", 0, "Disconnect")',
         'kvn.capturePopup("", 0, "")', 30000);
kvn.mouse("", at.x, at.y, "right");
expectTrue(connected(key), "the guest joined while the menu was open");
waitFor(function () { return kvn.fileExists("guests/done-1.json"); }, "the guest's join", 30000);
guestRequests = 1;  // the join above was request 1
waitFor(function () { return connected(key); }, "the guest's input connected", 10000);
kvn.sleep(500);
expectTrue(connected(key), "the disabled Disconnect hung nobody up");

// With the guest: the same entries at the same places, Disconnect enabled.
var up = menu(at);
expectEqual(places(up), places(idle), "every entry where it was without the guest");
expectEqual(entry(up, "Disconnect").enabled, true, "Disconnect enabled with the guest");

// On air: Disconnect asks, naming the guest; No keeps her.
expectEqual(kvn.exec("Cut", key), "", "the guest on air");
waitFor(function () { return show().active === key; }, "on air", 5000);
kvn.answerModal("No", 10000);
menu(at, "Disconnect");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the question answered", 15000);
kvn.sleep(500);
expectTrue(connected(key), "No keeps the guest connected");
expectEqual(guests({do: "state", guest: "ada"}).state, "connected", "the guest's side still connected");
expectEqual(byes("ada"), 0, "no bye at the guest");

// Disconnect twice while the question is open: one question, one hang-up.
kvn.answerModal("Yes", 10000);
kvn.inputMenu(key, "Disconnect");
kvn.inputMenu(key, "Disconnect");
waitFor(function () { return !connected(key); }, "hung up after Yes", 15000);
waitFor(function () { return byes("ada") === 1; }, "one bye at the guest", 5000);
kvn.sleep(500);
expectEqual(byes("ada"), 1, "one hang-up for two Disconnects");
guests({do: "close", guest: "ada"});

// The guest leaves while the question is open: it closes by itself.
join("bea", "Bea");
waitFor(function () { return connected(key); }, "the next guest", 10000);
expectEqual(show().active, key, "still on air");
var left = logLines("Kavren Call: guest left");
// Once the question is up, the guest says goodbye over the data channel;
// a guard answers No only should the question stay open.
var guarded = false;
whenWindow("Kavren", 'kvn.writeFile("guests/go-' + (guestRequests + 1) + '.json", JSON.stringify({do: "send", ' +
           'guest: "bea", text: JSON.stringify({type: "bye"})}))', "", 10000);
kvn.later(20000, 'guarded = kvn.clickButton("Kavren", "&No") || guarded');
kvn.inputMenu(key, "Disconnect");
waitFor(function () { return !connected(key); }, "the guest gone", 15000);
guestRequests += 1;
expectEqual(guarded, false, "the question closed by itself");
expectEqual(kvn.windows().split("|").indexOf("Kavren"), -1, "no question left open");
expectEqual(logLines("Kavren Call: guest left"), left + 1, "the guest's own leaving");
expectEqual(byes("bea"), 0, "and no hang-up of ours after it");
"the call card's menu keeps its places";
