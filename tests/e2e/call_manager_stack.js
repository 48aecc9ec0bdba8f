// peers: desktop
// The Call Manager beside the main window under a window manager
// (openbox), judged by the X window stack (call_manager_stack.peers.sh,
// xprop and xdotool): it is a window of its own, not transient for the
// main window; activating the main window puts it over the Call Manager,
// and it stays over it when another dialog (What's New) opens and closes.
var W = "Call Manager";
var requests = 0;
// The windows bottom to top as [{id, transientFor, title}], after `request`.
function stack(request) {
    var n = ++requests;
    kvn.writeFile("watch/req-" + n + ".txt", request + "\n");
    var done = "watch/done-" + n + ".txt";
    waitFor(function () { return kvn.fileExists(done); }, "the window stack (" + request + ")", 20000);
    return kvn.readFile(done).split("\n").filter(Boolean).map(function (line) {
        var parts = /^(\S+) (\S+) (.*)$/.exec(line);
        return {id: parts[1], transientFor: parts[2], title: parts[3]};
    });
}
function find(windows, pattern) {
    for (var i = 0; i < windows.length; ++i)
        if (pattern.test(windows[i].title))
            return i;
    return -1;
}
var mainTitle = /^Kavren( |$)/;
var managerTitle = /^Call Manager$/;

kvn.exec("CallManagerShowHide");
var windows = [];
waitFor(function () { windows = stack("stack"); return find(windows, managerTitle) >= 0; },
        "the Call Manager managed", 10000);
var main = windows[find(windows, mainTitle)];
var manager = windows[find(windows, managerTitle)];
expectTrue(main !== undefined, "the main window in the stack: " + JSON.stringify(windows));
expectEqual(manager.transientFor, "-", "the Call Manager is not transient for another window");

windows = stack("raise " + main.id);
expectTrue(find(windows, mainTitle) > find(windows, managerTitle),
           "the main window over the Call Manager once activated: " + JSON.stringify(windows));

kvn.openDialog("whatsNew");
var dialog = "What's New in Kavren";
waitFor(function () { return kvn.windows().split("|").indexOf(dialog) >= 0; }, "What's New", 5000);
expectTrue(kvn.clickButton(dialog, "Close"), "What's New closed");
waitFor(function () { return kvn.windows().split("|").indexOf(dialog) < 0; }, "What's New gone", 5000);
windows = stack("stack");
expectTrue(find(windows, mainTitle) > find(windows, managerTitle),
           "the main window still over the Call Manager after a dialog closed: " + JSON.stringify(windows));
"the Call Manager keeps its place";
