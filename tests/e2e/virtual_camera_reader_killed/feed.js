// Started by virtual_camera_reader_killed.sh: feeds camera 1 with a
// programme of one colour at the size of "take.json" ({"size", "colour"})
// and says "feeding"; the script kills the program.
var take = JSON.parse(kvn.readFile("take.json"));
kvn.updateSettings(JSON.stringify({display: {outputSize: take.size, frameRate: "PAL 25p"}}));
var colour = kvn.addInput("Colour", JSON.stringify({colour: take.colour}));
kvn.exec("Cut", colour);
var size = take.size.split("x").map(Number);
waitFor(function () { return outputIs([[size[0] / 2, size[1] / 2, take.colour]]); }, 10000, "the programme");
var error = kvn.exec("StartVirtualCamera", "", "1");
kvn.log(error === "" ? "feeding" : "start failed: " + error);
"started";
