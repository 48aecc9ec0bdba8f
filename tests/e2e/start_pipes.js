// A start with pipes in the places of Qt's settings files, a save's lock
// file and the log (start_pipes.setup.sh): the start completes (this
// script runs), each pipe is kept aside as "<name>.bad", the log is a new
// file that this run writes, and the layout is saved at the end
// (start_pipes.check.sh).
var config = "home/.config/Kavren/";
["app.ini", "layout.ini", "layout.ini.lock"].forEach(function (name) {
    expectTrue(kvn.fileExists(config + name + ".bad"), name + " kept aside");
});
expectTrue(kvn.fileExists("data/logs/kavren.log.bad"), "the log's pipe kept aside");
var log = kvn.readFile("data/logs/kavren.log");
expectTrue(/^---- .* Kavren .* started\n/.test(log) && log.indexOf(" info Data folder: ") > 0, "this run's start in the new log");
"start pipes ok";
