// netns:
// A web password sealed with a key that is now damaged
// (seal_lost.setup.sh) is no empty password: from the LAN and from another
// account of this computer /api answers 401 and the TCP API refuses every
// line, and no call runs; this user's own programs on loopback still call;
// the start and the Web Controller page say to set the password again, and
// settings.json keeps the sealed text through a save. The password typed
// again in the window lifts the lock.
var sealed = kvn.readFile("sealed-password.txt");
var told = "The web password does not open with this user's key";
waitFor(function () { return kvn.windows().indexOf(told) >= 0; }, "the start's notice: " + kvn.windows(), 30000);
expectEqual(JSON.parse(kvn.settings()).web.password, "", "the password is not known");

var lost = "Unauthorized: the web password does not open for this user; only this computer's user may call until " +
    "it is set again";
// A colour fills a blank input or comes after the others: counted by its kind.
function colours() { return show().inputs.filter(function (i) { return i.type === "Colour"; }).length; }
var inputs = colours();
expectEqual(lanCall("http /api"), "401 Unauthorized", "/api from the LAN");
expectEqual(lanCall("http /api/?Function=AddInput&Value=Colour%7C%2300FF00"), "401 Unauthorized", "a call over /api from the LAN");
expectEqual(lanCall("FUNCTION AddInput Value=Colour%7C%2300FF00"), "FUNCTION ER " + lost, "a call over TCP from the LAN");
expectEqual(lanCall("XML"), "XML ER " + lost, "the state over TCP from the LAN");
var other = lanCall("other http /api");
if (other !== "(not root)") {
    expectEqual(other, "401 Unauthorized", "/api from another account");
    expectEqual(lanCall("other FUNCTION AddInput Value=Colour%7C%2300FF00"), "FUNCTION ER " + lost, "TCP from another account");
}
expectEqual(colours(), inputs, "no input added from elsewhere");

var own = lanCall("own http /api");
expectTrue(own.indexOf("200 <vmix>") === 0, "/api for this user's own program: " + own.slice(0, 80));
expectEqual(lanCall("own FUNCTION AddInput Value=Colour%7C%2300FF00"), "FUNCTION OK Completed", "TCP for this user's own program");
waitFor(function () { return colours() === inputs + 1; }, "this user's input", 30000);

// Kept through a save, to open again once its key is back.
kvn.updateSettings(JSON.stringify({display: {inputSize: "200x150"}}));
waitFor(function () { return kvn.readFile("data/settings.json").indexOf("200x150") >= 0; }, "the settings saved", 30000);
expectEqual(JSON.parse(kvn.readFile("data/settings.json")).web.password, sealed, "the sealed text kept");

kvn.openSettings("web");
waitFor(function () { return kvn.hook("settings.visible", "Settings|webPasswordLost") === "shown"; },
        "the Web Controller page saying to set the password again", 30000);
expectEqual(kvn.hook("settings.type", "Settings|web.password|set-again"), "ok", "the password typed again");
waitFor(function () { return kvn.hook("settings.visible", "Settings|webPasswordLost") === "hidden"; }, "the note gone",
        30000);
expectTrue(kvn.clickButton("Settings", "OK"), "OK");
waitFor(function () { return JSON.parse(kvn.settings()).web.password === "set-again"; }, "the password set", 30000);
expectEqual(lanCall("FUNCTION AddInput Value=Colour%7C%2300FF00"), "FUNCTION OK Completed", "TCP from the LAN once it is set");
expectEqual(lanCall("http /api"), "401 Unauthorized", "/api from the LAN asks the password");
other === "(not root)" ? "ok (another account not tried: not root)" : "seal lost ok";
