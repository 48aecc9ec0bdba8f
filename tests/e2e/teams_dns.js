// netns: meet
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// A Teams meeting whose service name has no address (teams_dns.peers.sh:
// the sandbox does not know nodns.kavren.test, as a machine without DNS
// knows none): the failure names the DNS lookup, not Teams, on the input's
// card and in the Teams Manager, and the join ends there instead of
// retrying for ever. A meeting that refuses the guest reconnects: its
// card's "Reconnecting…" is read on the input's card in the list, at the
// size the operator sees it. All read by tesseract.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
function teams() { return JSON.parse(kvn.route("teams")); }
var DNS = "DNS lookup of nodns.kavren.test failed";
var key = kvn.addInput("Teams");
expectEqual(kvn.exec("CutDirect", key), "", "the Teams input on the Output");
var link = "https://nodns.kavren.test/l/meetup-join/19%3ameeting_abc%40thread.v2/0" +
           "?context=%7b%22Tid%22%3a%22t1%22%2c%22Oid%22%3a%22o1%22%7d";
// The card follows on the next frames: read once its pictures since the change are in.
var beforeJoin = sourcePictures(key);
expectEqual(kvn.exec("TeamsJoinMeeting", key, link), "", "TeamsJoinMeeting");
waitFor(function () { return teams().state === "failed"; }, "the join ends: " + kvn.route("teams"), 30000);
expectEqual(teams().error, DNS, "the failure named");
expectEqual(teams().text, "Error: " + DNS, "the status");
expectEqual(jsonLines("teams-fake.jsonl").length, 0, "nothing reached the fake");
picturesSettled(key, "the failed join's card", beforeJoin);
expectTrue(kvn.saveView("Output", "dns-card.png"), "the card on the Output");
kvn.log("expect-text dns-card.png 40,400,1200,100 " + DNS);
kvn.openDialog("teamsManager");
waitFor(function () { return kvn.widgetTexts("Teams Manager").indexOf("Error: " + DNS) >= 0; },
        "the Manager: " + kvn.widgetTexts("Teams Manager"));
expectTrue(kvn.snapshotWindow("Teams Manager", "manager.png"), "the Manager's picture");
var line = rects("Teams Manager", "QLabel")[0];
kvn.log("expect-text manager.png " + [line.x, line.y, line.w, line.h].join(",") + " " + DNS);
expectTrue(kvn.clickButton("Teams Manager", "Close"), "Close");

// Refused (403) and asked again: "Reconnecting…" on the card in the list.
var failedCard = sourcePictures(key);
expectEqual(kvn.exec("TeamsJoinMeeting", key, "https://teams.kavren.test/meet/4242?p=pw"), "", "a refusing meeting");
waitFor(function () { return teams().state === "reconnecting"; }, "reconnecting: " + kvn.route("teams"), 15000);
picturesSettled(key, "the reconnecting card", failedCard);
var card = rects("", "kvn::InputCard")[input(key).number - 1];
var picture = rects("", "kvn::MonitorView").filter(function (v) {
    return v.x >= card.x && v.y >= card.y && v.x + v.w <= card.x + card.w && v.y + v.h <= card.y + card.h;
})[0];
expectTrue(picture !== undefined, "the card's picture");
kvn.log("the card's picture: " + JSON.stringify(picture));
expectTrue(kvn.snapshotWindow("", "main.png"), "the main window's picture");
kvn.log("expect-text main.png " + [picture.x, picture.y, picture.w, picture.h].join(",") + " Reconnecting");
kvn.exec("TeamsLeaveMeeting");
"ok";
