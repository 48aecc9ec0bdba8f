// The output functions that change settings and status by name: output
// sources, the NDI and OMT switches and the streaming destinations' texts.
function settings() { return JSON.parse(kvn.settings()); }
function state() { return JSON.parse(kvn.state()); }

kvn.updateSettings(JSON.stringify({outputs: {slots: [{ndi: true, omt: true}, {}, {}, {}]}}));
var keys = [];
for (var i = 0; i < 7; ++i)
    keys.push(kvn.addInput("Colour", '{"colour":"#102030"}'));
var seventh = JSON.parse(kvn.state()).inputs[6];

var sourceRows = [
    // function, input, value, slot, expected source
    ["SetOutput3", seventh.key, "Input", 2, "Input7"],
    ["SetOutput3", "nobody", "Input", 2, "Input1"],
    ["SetOutput3", "", "", 2, "Output"],
    ["SetOutput2", "", "MultiView2", 1, "MultiView2"],
    ["SetOutputExternal2", "", "Preview", 1, "Preview"],
    ["SetOutput4", "", "Input 3", 3, "Input 3"],
];
sourceRows.forEach(function (r) {
    expectEqual(kvn.exec(r[0], r[1], r[2]), "", r[0]);
    expectEqual(settings().outputs.slots[r[3]].source, r[4], r[0] + " " + r[2]);
});
expectEqual(kvn.exec("SetOutput8", "", "Preview"), "", "a slot the settings do not have");
expectEqual(settings().outputs.slots.length, 4, "no slot added");

var fullscreens = settings().display.fullscreen.length;
if (fullscreens > 0) {
    expectEqual(kvn.exec("SetOutputFullscreen", seventh.key, ""), "", "SetOutputFullscreen by input");
    expectEqual(settings().display.fullscreen[0].source, "Input7", "full-screen source from Input");
    expectEqual(kvn.exec("SetOutputFullscreen", "", ""), "", "SetOutputFullscreen empty");
    expectEqual(settings().display.fullscreen[0].source, "Output", "full-screen source Output");
}

function senders() { var j = JSON.parse(kvn.hook("stateJson")).outputs; return [j.ndi, j.omt].join(); }
expectEqual(senders(), "true,true", "senders on");
expectEqual(kvn.exec("StopNDIOutput"), "", "StopNDIOutput");
expectEqual(senders(), "false,true", "NDI off");
kvn.exec("StartStopNDIOutput");
expectEqual(senders(), "true,true", "NDI toggled on");
kvn.exec("StartStopOMTOutput");
expectEqual(senders(), "true,false", "OMT toggled off");
kvn.exec("StartOMTOutput");
expectEqual(senders(), "true,true", "OMT on");

kvn.updateState(JSON.stringify({streamingDestinations: [{destination: "None"}, {destination: "None"}]}));
var destinationRows = [
    ["StreamingSetKey", "1,abc", 1, "key", "abc"],
    ["StreamingSetKey", "k,x", 0, "key", "k,x"],
    ["StreamingSetURL", "rtmp://a/b", 0, "url", "rtmp://a/b"],
    ["StreamingSetUsername", "0,me", 0, "username", "me"],
    ["StreamingSetPassword", "1,p,w", 1, "password", "p,w"],
];
destinationRows.forEach(function (r) {
    expectEqual(kvn.exec(r[0], "", r[1]), "", r[0]);
    var destination = state().streamingDestinations[r[2]];
    expectEqual(destination[r[3]], r[4], r[0] + " " + r[1]);
    expectEqual(destination.destination, "Custom RTMP Server", r[0] + " destination");
});
expectEqual(kvn.exec("StreamingSetKey", "", "7,x"), "", "a destination outside the list");
var described = JSON.parse(kvn.functions()).filter(function (f) { return f.name === "SetOutput5"; });
expectEqual(described.length, 1, "SetOutput5 is listed");
expectEqual(described[0].description, "Source of Output 5. Value = Output, Preview, MultiView, Input \u2026", "its text");
"output functions ok";
