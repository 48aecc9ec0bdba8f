// netns:
// time-limit: 120
// The Call Manager with one connected aiortc guest (named "<b>x</b>") and
// one waiting input: "CallChatSend" over the web API reaches the guest and
// the window's chat log; the window's green and red tiles, status line and
// link rows judged on its picture; "CallManagerShowHide" opens and closes
// it; the card menu's entries open it, choose the return audio and the
// guest's bit rate, and "Disconnect" (disabled without a guest) hangs up
// a connected call.
var W = "Call Manager";
function chats() {
    return guests({do: "messages", guest: "ada"}).messages.filter(function (m) { return m.indexOf('"chat"') >= 0; });
}
var calls = 0;
function api(path) {
    var n = ++calls;
    kvn.hook("snapshotPng", "req-" + n + "-" + path.replace("?", "Q") + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, "curl's answer to " + path, 30000);
    var lines = kvn.readFile("resp-" + n + ".txt").split("\n");
    return {status: Number(lines[0]), body: lines.slice(1).join("\n")};
}
function open() { return kvn.windows().split("|").indexOf(W) >= 0; }
function rect(text) { return text.split(" ")[0].split(",").map(Number); }
function call(key) { return input(key).source.call; }

kvn.updateSettings(JSON.stringify({web: {enabled: true, port: 8088, callCloud: false}}));
var ada = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));
var waiting = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pw2"}}));
// The call server starts beside the program's own start-up.
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
var joined = guests({do: "join", guest: "ada", name: "<b>x</b>", password: "pa", size: [320, 180], wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "the guest joins: " + joined.body);
waitFor(function () { return input(ada).title === "<b>x</b>"; }, "the guest's input connected", 10000);

// "CallManagerShowHide" opens the window: a green and a red tile.
expectEqual(kvn.exec("CallManagerShowHide"), "", "CallManagerShowHide");
waitFor(open, "the Call Manager", 5000);
waitFor(function () { return kvn.widgetProperty(W, "callTile", "styleSheet").indexOf("#1F6B2E") >= 0; },
        "the connected tile green: " + kvn.widgetProperty(W, "callTile", "styleSheet"), 10000);
var texts = kvn.widgetTexts(W);
var address = /Direct calls: <b>([^<]+)<\/b>/.exec(texts);
expectTrue(address !== null, "the status line names the direct address: " + texts);
address = address[1];
expectTrue(/QLineEdit: https:\/\/[^\n]*\/call\?pw=pw2&fp=[0-9a-f]{64}\n/.test(texts) &&
           texts.indexOf("QLineEdit: https://" + address + "/call?pw=pw2&fp=") >= 0,
           "the waiting input's guest link, with the server's certificate: " + texts);
var row = input(ada).number + " <b>x</b>";
expectTrue(texts.indexOf("QLabel: " + row + "\n") >= 0, "the guest's name as its characters: " + texts.split("\n").join(" | "));
expectTrue(kvn.snapshotWindow(W, "manager.png"), "the window's picture");
var tiles = kvn.widgetRects(W, "callTile").split(";").map(rect);
expectEqual(tiles.length, 2, "two tiles");
kvn.log("expect-pixel manager.png " + (tiles[0][0] + tiles[0][2] - 6) + "," + (tiles[0][1] + tiles[0][3] - 6) +
        " #1F6B2E 6");
kvn.log("expect-pixel manager.png " + (tiles[1][0] + tiles[1][2] - 6) + "," + (tiles[1][1] + tiles[1][3] - 6) +
        " #8B0000 6");
var status = rect(kvn.widgetRect(W, "callManagerStatus"));
kvn.log("expect-text manager.png " + [status[0], status[1], Math.min(status[2], 520), 24].join(",") +
        " Direct calls: " + address);
var label = kvn.widgetRects(W, "callLinkLabel").split(";").map(rect)[0];
kvn.log("expect-text manager.png " + [label[0], label[1] - 2, label[2], label[3] + 4].join(",") + " " + row);

// "CallChatSend" over the web API: to the guest and into the chat log.
expectTrue(kvn.click(W, "Clear"), "Clear");
var sent = api("api?Function=CallChatSend&Value=hello");
expectEqual(sent.status, 200, "CallChatSend answered: " + sent.body);
waitFor(function () { return chats().length === 1; }, "the chat at the guest", 5000);
expectEqual(chats()[0], '{"from":"Producer","text":"hello","type":"chat"}', "the guest's chat message");
var lines = [];
waitFor(function () { lines = JSON.parse(kvn.hook("callManager.chat")); return lines.length === 1; },
        "the chat log's line: " + kvn.hook("callManager.chat"), 5000);
expectTrue(/^\d\d:\d\d  Producer: hello$/.test(lines[0].text), "the line's format: " + lines[0].text);
expectEqual(lines[0].colour, "#7FB8FF", "the producer's colour");
expectTrue(kvn.snapshotWindow(W, "chat.png"), "the chat's picture");
var list = rect(kvn.widgetRect(W, "callManagerChat"));
kvn.log("expect-text chat.png " + [list[0] + 2, list[1] + 2, Math.min(list[2], 300), 24].join(",") + " Producer: hello");
kvn.log("expect-colour chat.png " + [list[0] + 2, list[1] + 2, Math.min(list[2], 300), 24].join(",") + " #7FB8FF 24");

var missing = api("api?Function=CallChatSend");
expectTrue(missing.body.indexOf("Value (the message) is required") >= 0, "no Value: " + missing.body);
var spaces = api("api?Function=callchatsend&Value=%20%20");
expectEqual(spaces.status, 200, "only spaces succeed: " + spaces.body);
var lower = api("api?Function=callchatsend&Value=again");
expectEqual(lower.status, 200, "lower case: " + lower.body);
waitFor(function () { return chats().length === 2; }, "the lower-case call's chat", 5000);
expectEqual(JSON.parse(chats()[1]).text, "again", "nothing for the missing Value or the spaces");

// A second "CallManagerShowHide" closes it; the card menu opens it again.
kvn.exec("CallManagerShowHide");
waitFor(function () { return !open(); }, "the Call Manager closed", 5000);
expectEqual(kvn.inputMenu(waiting, "Open Call Manager"), "Open Call Manager", "the card menu's entry");
waitFor(open, "the Call Manager from the card menu", 5000);

// The card menu's choices.
kvn.inputMenu(waiting, "Audio Source/Bus C");
waitFor(function () { return call(waiting).audioSource === "Bus C"; }, "Bus C stored: " + JSON.stringify(call(waiting)),
        5000);
kvn.inputMenu(waiting, "Advanced Settings/Remote Guest Video Bandwidth/Auto");
expectEqual(call(waiting).guestKbps, 0, "Auto stores guestKbps 0");

// "Disconnect" enabled only on a connected call, and it hangs up.
expectEqual(kvn.inputMenu(waiting, "Disconnect"), "Disconnect (disabled)", "Disconnect disabled on a waiting input");
expectEqual(kvn.inputMenu(ada, "Disconnect"), "Disconnect", "Disconnect on the connected input");
waitFor(function () { return input(ada).title === "Kavren Call"; }, "the call hung up", 10000);
waitFor(function () { return guests({do: "messages", guest: "ada"}).messages.indexOf('{"type":"bye"}') >= 0; },
        "bye at the guest", 5000);
"the Call Manager checked";
