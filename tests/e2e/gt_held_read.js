// netns:
// A GT title a caller on the LAN adds is read from the file its call named,
// as it stood when the call was judged: the program opens it beneath its
// folder then, and reads that descriptor beside the GUI thread. Here the
// read is held (holdReaders) while the LAN (gt_held_read.peers.sh) puts a
// link to a package in a hidden folder in its place; the input gets the
// judged file's text, never the hidden one's, and the hidden package named
// outright is refused.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true}
}));
function lan(query) { return lanCall("FUNCTION " + query); }
function field(inputState, name) {
    var found = ((inputState.gt || {}).fields || []).filter(function (f) { return f.name === name; })[0];
    return found ? found.value : undefined;
}
function titles() { return show().inputs.filter(function (i) { return i.type === "Title"; }); }

expectTrue(/^FUNCTION ER .*Forbidden: .*lies in a hidden or private folder/.test(
               lan("AddInput Value=Title|" + work + "/.hidden/title.gtzip")), "the hidden package named outright");
expectEqual(titles().length, 0, "no title added");

kvn.hook("calls.record", "");
kvn.hook("holdReaders", "1");
// Over HTTP: the TCP API asks a reader about each new client first.
var added = lanCallBeside("http /api/?Function=AddInput&Value=" + encodeURIComponent("Title|" + work + "/show/title.gtzip"));
waitFor(function () {
    return JSON.parse(kvn.hook("calls", "")).some(function (c) { return c.Function === "AddInput"; });
}, "the LAN's AddInput judged and begun", 30000);
expectEqual(lanCall("link " + work + "/.hidden/title.gtzip " + work + "/show/title.gtzip"), "linked",
            "the judged name turned into a link to the hidden package");
kvn.hook("holdReaders", "0");
expectEqual(added().split(" ")[0], "200", "the LAN's AddInput answered");
waitFor(function () { return titles().length === 1; }, "the title added", 10000);
expectEqual(field(titles()[0], "Name.Text"), "Hello", "the text of the file the call named, as it was judged");
"ok";
