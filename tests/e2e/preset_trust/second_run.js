// The second run of preset_trust.check.sh: another user's data folder and
// seal key open the preset the first run saved; its secrets read as empty
// and the log names them; its Custom input is held again.
var work = kvn.readFile("work-folder.txt");
expectEqual(kvn.exec("OpenPreset", "", work + "/secrets.kavr"), "", "the carried preset opens");
var d = show().streamingDestinations;
expectEqual([d[0].key, d[0].password, d[0].username], ["", "", "ann"], "Stream 1's key and password empty");
expectTrue(/^rtmp:\/\/127\.0\.0\.1:\d+\/live$/.test(d[0].url), "Stream 1's address, which holds no key: " + d[0].url);
expectEqual(d[1].url, "", "Stream 2's address, which held its key, empty");
var camera = show().inputs.filter(function (i) { return i.type === "Stream"; })[0];
expectEqual(camera.source.url, "", "the rtsp address with its credentials empty");
expectEqual(camera.title, "rtsp://127.0.0.1:9/live", "the title as it was");
var log = kvn.readFile("data/logs/kavren.log");
var notice = "Sealed by another user or on another computer, these are empty and need entering again: " +
    "Stream 1 key, Stream 1 password, Stream 2 address, input " + camera.number + " address.";
expectTrue(log.indexOf(notice) >= 0, "the notice in the log: " + log);
expectTrue(log.indexOf("1 input that starts a program is held") >= 0, "the Custom input held again");
"second run ok";
