// A real (not simulated) Zoom meeting through the stand-in in its fake-SDK
// mode, authorised through the account: logged out, the join logs in
// through the Kavren server (the fake in zoom_account.peers.sh) and the
// browser (the test's xdg-open, which fetches the sign-in address), then
// the signature, the ZAK and the recording token reach the plug-in. Then a
// meeting without a recording token, a host join, and a Kavren server that
// fails. zoom_account.check.sh judges the account file and the logs, and
// runs the program twice more: with the same home (no browser) and with
// another (another seal key: logged out, the profile kept).
// netns: meet
// env: KVN_ZOOM_REST=zoom-rest.json
// env: KVNZOOM_FAKE_SDK=5.17.11
// env: KVNZOOM_EXPECT_JWT=sig-*
// env: KVN_ZOOM_SIM_ARGS=--participants Anna --record record.jsonl
// env: PATH=bin:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({ext: {updater: {endpoint: "http://127.0.0.1:" + peers.kavren.port}}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
function lines(file) { return kvn.fileExists(file) ? kvn.readFile(file).split("\n").filter(function (l) { return l; }) : []; }
function received(t) {
    return lines("record.jsonl").map(JSON.parse).filter(function (m) { return m.t === t; });
}
function asked(path) {
    return lines("fake-zoom.jsonl").map(JSON.parse).filter(function (r) { return r.path.indexOf(path) === 0; });
}

var key = kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123 456 789,pw"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected"; }, 20000, "connected through the login: " + kvn.route("zoom"));
expectEqual(zoom().sim, false, "a plug-in with an SDK");
expectEqual(lines("xdg-open.log").length, 1, "the browser opened once");
expectEqual(received("auth").map(function (m) { return m.jwt; }), ["sig-123456789-0"], "the signature");
var join = received("join")[0];
expectTrue(/^zak-/.test(join.zak), "a ZAK: " + join.zak);
expectEqual([join.meeting, join.recToken], ["123456789", "rec-123456789"], "the recording token");
expectEqual(asked("/api/v1/zoom/signature")[0].body, {meeting: "123456789", role: 0}, "a participant's signature");

// A meeting Zoom has no recording token for: joined all the same.
expectEqual(kvn.exec("ZoomJoinMeeting", key, "111-222-333"), "", "another meeting");
waitFor(function () { return received("join").length === 2 && zoom().state === "connected"; }, 10000, "the second join");
expectEqual([received("join")[1].meeting, received("join")[1].recToken], ["111222333", ""], "no recording token");

// Hosting: a role 1 signature and no recording token asked for.
kvn.patchInput(key, JSON.stringify({source: {params: {meeting: {type: "Host", hostId: "555 666 777", id: ""}}}}));
kvn.hook("zoom.join");
waitFor(function () { return received("join").length === 3 && zoom().state === "connected"; }, 10000, "the host join");
expectEqual(received("join")[2].host, true, "joined as host");
expectEqual(asked("/api/v1/zoom/signature")[2].body, {meeting: "555666777", role: 1}, "the host's signature");
expectEqual(asked("/v2/meetings/555666777").length, 0, "no recording token for a host");
expectEqual(lines("xdg-open.log").length, 1, "still one browser");

// The Kavren server failing: the join fails with its text.
[["500", "Kavren server: HTTP 500"], ["garbage", "Kavren server: HTTP 200"]].forEach(function (c) {
    kvn.writeFile("knobs.json", JSON.stringify({"/api/v1/zoom/signature": c[0]}));
    expectEqual(kvn.exec("ZoomJoinMeeting", key, "444555666," + c[0]), "", "a join the server spoils");
    waitFor(function () { return zoom().state === "failed"; }, 10000, "the failure: " + kvn.route("zoom"));
    expectEqual(zoom().error, c[1], "the server's failure: " + c[0]);
});
kvn.writeFile("knobs.json", "{}");
expectEqual(kvn.exec("ZoomLeaveMeeting"), "", "left");

// Zoom Setup's meeting list answered after the window closed: dropped,
// nothing stored. A second Setup's list then fills its own box.
function events(e) { return lines("fake-zoom.jsonl").map(JSON.parse).filter(function (r) { return r.event === e; }); }
var S = "Zoom Setup", stored = JSON.stringify(zoom().inputs[0].params);
kvn.writeFile("knobs.json", JSON.stringify({"/v2/users/me/meetings": "hold"}));
kvn.openDialog("zoomSetup");
waitFor(function () { return kvn.widgetTexts(S).indexOf("Logged in as") >= 0; }, 5000, "Setup, logged in: " + kvn.widgetTexts(S));
expectTrue(kvn.clickButton(S, "Refresh"), "Refresh");
waitFor(function () { return events("held").length === 1; }, 5000, "the meeting list held");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, 3000, "Setup closed");
kvn.writeFile("knobs.json", "{}");
kvn.writeFile("release", "");
waitFor(function () { return events("answered").length >= 1; }, 5000, "the late answer sent");
kvn.openDialog("zoomSetup");
waitFor(function () { return kvn.widgetTexts(S).indexOf("Logged in as") >= 0; }, 5000, "Setup again");
expectTrue(kvn.clickButton(S, "Refresh"), "Refresh again");
waitFor(function () { return kvn.comboItems(S, 0).indexOf("Studio (55566677788)") >= 0; }, 5000,
        "the new window's list: " + kvn.comboItems(S, 0));
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel again");
expectEqual(JSON.stringify(zoom().inputs[0].params), stored, "nothing stored by the late list");
"zoom account ok";
