// The Telestrator input: "TelestratorDraw" makes a green diagonal on a
// transparent layer (the saved view's alpha and colours, judged by
// telestrator.check.sh), "TelestratorUndo" removes it, the same body
// through the telestrator route draws again, and with the telestrator as an
// overlay the line shows on the programme picture.
var line = '{"points":[[0.1,0.1],[0.9,0.9]],"color":"#00ff00","width":12}';
function saved(name) {
    expectTrue(kvn.saveView("Input" + input(tele).number, name), "the view saved as " + name);
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var cam = kvn.addInput("Colour", '{"colour":"#2020A0"}');
expectEqual(kvn.exec("TelestratorDraw", "", line), "No Telestrator input", "no telestrator yet");
var tele = kvn.addInput("Telestrator");
waitFor(function () { return kvn.exec("TelestratorUndo") === ""; }, "the telestrator running");

expectEqual(kvn.exec("TelestratorDraw", "", line), "", "TelestratorDraw");
saved("drawn.png");
kvn.log("telestrator drawn.png line");
expectEqual(kvn.exec("TelestratorDraw", "", "{not json"), "No points", "invalid JSON draws nothing");
expectEqual(kvn.exec("TelestratorDraw", cam, '{"points":[[0.5,0.5]],"width":1e308}'), "",
            "a camera named as Input: the first telestrator draws");
expectEqual(kvn.exec("TelestratorUndo"), "", "undo the dot");
expectEqual(kvn.exec("TelestratorUndo"), "", "undo the line");
saved("undone.png");
kvn.log("telestrator undone.png empty");

expectEqual(kvn.hook("telestratorPost", line), "200 {}", "the route draws");
saved("routed.png");
kvn.log("telestrator routed.png line");

expectEqual(kvn.exec("Cut", cam), "", "the camera on the programme");
expectEqual(kvn.exec("OverlayInput1In", tele), "", "the telestrator over the programme");
expectOutput("the line over the programme", [[960, 540, "#00FF00"], [1700, 200, "#2020A0"], [100, 1000, "#2020A0"]]);
expectEqual(kvn.exec("TelestratorClear"), "", "TelestratorClear");
expectOutput("the programme alone after the clear", [[960, 540, "#2020A0"]]);
"ok";
