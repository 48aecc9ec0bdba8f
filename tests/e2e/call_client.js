// netns:
// time-limit: 150
// Calling another Kavren: Kavren A (call_client.peers.sh, host_a.js: #E04020
// on its programme, a Video Call input with the password "pa", call port
// 8091, online at the stand-in relay) and this program, B, with #2080E0 on
// its programme and a "Connect to Call" input. Dialled at 127.0.0.1:8091
// each side's input shows the other's programme and B's status names A's
// host; B's hang-up clears A's input; a wrong password is refused with a
// retry; the same call by Call ID goes through the relay's "/api/ice" (with
// coturn's TURN entry, which B then allocates on) and "/api/join".
var RELAY = "http://127.0.0.1:8090";
function stateOfA() {
    try {
        return JSON.parse(kvn.readFile("a/state.json"));
    } catch (e) {
        return null;  // not yet written, or caught while being written
    }
}
function near(pixel, hex) { return pixel && nearHex(pixel.split(",").map(Number), hex, 10); }
function aShows(hex) { var a = stateOfA(); return a !== null && near(a.centre, hex); }
function bShows(key, hex) { return near(kvn.viewPixels("Input " + input(key).number, "320,180"), hex); }
function status(key) { return kvn.hook("call.status", key); }
function relayed(path) {
    if (!kvn.fileExists("relay/requests.jsonl"))
        return [];
    return kvn.readFile("relay/requests.jsonl").split("\n").filter(function (l) { return l.length > 0; })
        .map(function (l) { return JSON.parse(l); })
        .filter(function (r) { return r.path === path && r.event === "answered"; });
}
function dial(connectId, password) {
    return kvn.addInput("VideoCall", JSON.stringify({call: {tab: "Connect to Call", connectId: connectId,
                                                            connectPassword: password, name: "Kavren B"}}));
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 30p"}, web: {callCloud: false}}));
var blue = kvn.addInput("Colour", JSON.stringify({colour: "#2080E0"}));
kvn.exec("ActiveInput", blue);
waitFor(function () { var a = stateOfA(); return a !== null && a.ready; }, "Kavren A: " + kvn.readFile("a.log"), 40000);
var hostA = stateOfA().host;

// Directly at A's address with the password.
var b = dial("127.0.0.1:8091", "pa");
waitFor(function () { return status(b) === "Connected to Kavren " + hostA; }, "B connected: " + status(b), 30000);
waitFor(function () { return bShows(b, "E04020"); }, "A's programme on B's input: " +
        kvn.viewPixels("Input " + input(b).number, "320,180"), 15000);
waitFor(function () { return aShows("2080E0"); }, "B's programme on A's input: " + JSON.stringify(stateOfA()), 15000);
expectEqual(stateOfA().title, "Kavren B", "A's input is titled by B's name");
kvn.saveView("Input " + input(b).number, "b-input.png");
kvn.log("expect-pixel b-input.png 320,180 #E04020 10");

// B hangs up: A is told "bye" and clears its input.
kvn.hook("call.hangup", b);
waitFor(function () { var a = stateOfA(); return a.title === "Kavren Call" && !aShows("2080E0"); },
        "A's input cleared: " + JSON.stringify(stateOfA()), 15000);
expectEqual(status(b), "Hung up (Reconnect to call again)", "B's status after its hang-up");
kvn.exec("RemoveInput", b);

// A wrong password.
var wrong = dial("127.0.0.1:8091", "nope");
waitFor(function () { return status(wrong) === "Invalid password or no free Kavren Call input — retrying"; },
        "the refusal: " + status(wrong), 20000);
kvn.exec("RemoveInput", wrong);

// By Call ID through the relay, once A is online there.
waitFor(function () { return relayed("/api/host/poll").length > 0 || kvn.readFile("a-data/logs/kavren.log")
                             .indexOf("online with Call ID 123456789") >= 0; }, "A at the relay", 30000);
kvn.updateSettings(JSON.stringify({web: {callCloud: true, callServer: RELAY}}));
var byId = dial("123456789", "pa");
waitFor(function () { return status(byId) === "Connected to Kavren " + hostA; }, "B connected by Call ID: " +
        status(byId), 40000);
waitFor(function () { return bShows(byId, "E04020"); }, "A's programme by Call ID", 15000);
expectEqual(relayed("/api/ice").length >= 1 && relayed("/api/join").length, 1, "one lookup and one join at the relay");
expectEqual(relayed("/api/join")[0].body.id, "123456789", "the join names A's Call ID");
// The relay's TURN entry was used: coturn saw B's allocation.
if (kvn.fileExists("relay/ice.json")) {
    var turnLog = function () {
        return kvn.fileExists("turn/turn.log") ? kvn.readFile("turn/turn.log") : "";
    };
    waitFor(function () { return /ALLOCATE processed, success/.test(turnLog()); },
            "an allocation at coturn: " + turnLog().slice(-600), 10000);
} else {
    kvn.log("coturn is not installed: the relay hands out no TURN server");
}
"the calls out checked";
