// Zoom inputs before any meeting: each shows the "Not connected" card (the
// judges decode the saved views and read the card's text with tesseract),
// the state says 1280 x 720, the Output shows the card once one is cut in.
// A show opened at start with a Zoom input of its own shows the card too,
// and saving it again keeps that input's params as they were.
// args: zoom-show.kavr
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
waitFor(function () { return input("zoom-saved") !== null; }, 10000, "the opened show's Zoom input");
var keys = [kvn.addInput("Zoom"), kvn.addInput("Zoom")];
var all = keys.concat(["zoom-saved"]);
waitFor(function () {
    return all.every(function (key) { var i = input(key); return i.width === 1280 && i.height === 720; });
}, 10000, "the Zoom inputs' reported size: " + JSON.stringify(all.map(input)));
all.forEach(function (key, n) {
    var i = input(key);
    expectEqual(i.type, "Zoom", "the input's type");
    var png = "zoom" + (n + 1) + ".png";
    expectTrue(kvn.saveView("Input " + i.number, png), "saving " + png);
    kvn.log("expect-media " + png + " stream:0:width=1280");
    kvn.log("expect-media " + png + " stream:0:height=720");
    kvn.log("expect-pixel " + png + " 20,20 #1F1F22 4");
    kvn.log("expect-pixel " + png + " 1260,700 #1F1F22 4");
    kvn.log("expect-colour " + png + " 0,170,1280,200 #2D8CFF 4");
    kvn.log("expect-text " + png + " 40,400,1200,100 Not connected");
});
expectEqual(kvn.exec("Cut", keys[1]), "", "the second Zoom input on air");
expectOutput("the card on the Output", [[30, 30, "#1F1F22"], [1250, 690, "#1F1F22"]]);
kvn.log("expect-colour output1.png 0,170,1280,200 #2D8CFF 4");
kvn.log("expect-text output1.png 40,400,1200,100 Not connected");
expectEqual(kvn.exec("SavePreset", "", "again.kavr"), "", "saving the show again");
"zoom cards ok";
