// peers: browser
// The Teleprompter: first script files through "PrompterLoad" on an input
// of their own (Markdown simplified by suffix, the 8 MiB limit, a FIFO, a
// device and a folder failing at once); then the browser scenario
// (tests/browser/prompter.js) drives a new input over the real web server:
// the default script, the countdown and the scroll speed read from /state,
// the remote page, the browser view (its screenshots are read by
// prompter.check.sh with tesseract and ffmpeg), the route's refusals and
// login, and a scroll to the end whose position prompter.check.sh finds in
// last.kavr with jq.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
var work = kvn.readFile("work-folder.txt");

kvn.updateState(JSON.stringify({inputs: []}));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));

// Script files, on an input removed afterwards.
var files = kvn.addInput("Teleprompter", "{}");
waitFor(function () { return input(files).source.params && input(files).source.params.text; }, "the default script");
function prompterNow() {
    return JSON.parse(kvn.route("prompter", "/prompter/state")).state;
}
// The card menu's items act on a Teleprompter and are not offered on a camera.
expectEqual(kvn.inputMenu(files, "Teleprompter Play"), "Teleprompter Play / Pause", "the Play / Pause item");
expectEqual(prompterNow().playing, true, "playing after the card's Play / Pause");
kvn.exec("PrompterScroll", files, "2");
expectEqual(kvn.inputMenu(files, "Teleprompter Back to Top"), "Teleprompter Back to Top", "the Back to Top item");
expectEqual([prompterNow().playing, prompterNow().pos], [false, 0], "stopped at the top after Back to Top");
var camera = kvn.addInput("Colour", "{}");
expectEqual(kvn.inputMenu(camera, "Teleprompter"), "", "no Teleprompter item on a camera");
expectEqual(kvn.exec("RemoveInput", camera), "", "the camera removed");

function load(name) {
    return kvn.exec("PrompterLoad", files, name.charAt(0) === "/" ? name : work + "/" + name);
}
var simplified = "# Opening\nSay this and the link\n\u2022 first item\n";
expectEqual(load("script.md"), "", "loading script.md");
expectEqual(input(files).source.params.text, simplified, "script.md simplified");
expectEqual(input(files).source.params.file, work + "/script.md", "the file stored");
expectEqual(load("script.MD"), "", "loading script.MD");
expectEqual(input(files).source.params.text, simplified, "script.MD simplified");
expectEqual(load("script.mdx"), "", "loading script.mdx");
expectEqual(input(files).source.params.text, "# Opening\nSay **this** and [the link](http://x.invalid)\n- first item\n",
            "script.mdx as written");
expectEqual(load("exact.txt"), "", "a file of exactly 8 MiB");
expectEqual(input(files).source.params.text.length, 8388608, "all of the 8 MiB file");
expectEqual(load("over.txt"), "The file is too large for a script", "one byte more");
var from = Date.now();
expectEqual(load("pipe"), "Unable to open " + work + "/pipe", "a FIFO");
expectEqual(load("/dev/zero"), "Unable to open /dev/zero", "a device");
expectEqual(load(work), "Unable to open " + work, "a folder");
expectTrue(Date.now() - from < 3000, "the refused files answered at once");
expectEqual(input(files).source.params.text.length, 8388608, "a refused load changes nothing");
expectEqual(kvn.exec("RemoveInput", files), "", "the files input removed");

var key = "";
var markRev = -1;
var result = serveBrowser(function (request) {
    if (request.add) {
        // Named, so that the browser, started before this script reached
        // it, tells it from the script files' input.
        key = kvn.addInput("Teleprompter", "{}");
        kvn.patchInput(key, JSON.stringify({title: "Remote prompter"}));
        kvn.log("added the Teleprompter " + key);
    }
    if (request.settings)
        kvn.updateSettings(JSON.stringify(request.settings));
    if (request.saveAndPlay) {
        // The show saved, so that the end of the scroll can be seen not to unsave it.
        expectEqual(kvn.exec("SavePreset", "", work + "/prompter.kavr"), "", "SavePreset");
        markRev = input(key).source.params.posRev;
        kvn.log("prompter mark posRev " + markRev);
        expectEqual(kvn.exec("PrompterPlay", key), "", "PrompterPlay");
    }
}, 110000);
var end = JSON.parse(kvn.route("prompter", "/prompter/state")).state;
expectEqual([end.playing, end.pos], [false, end.max], "paused at the end");
// The autosave writes the end position into last.kavr a moment later.
waitFor(function () {
    if (!kvn.fileExists("data/last.kavr"))
        return false;
    var saved = JSON.parse(kvn.readFile("data/last.kavr")).state.inputs.filter(function (i) { return i.key === key; });
    return saved.length === 1 && saved[0].source.params.posRev === markRev + 1;
}, "last.kavr with the end position", 10000);
kvn.log("prompter end max " + end.max + " served " + result.served);
