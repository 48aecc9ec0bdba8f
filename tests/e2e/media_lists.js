// A List input of red, green (disabled) and blue clips plays red, then
// blue, and completes: it pauses on blue and its OnCompletion trigger runs
// (here it previews a marker input). The colours at the output centre are
// sampled as the list plays.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function centreColour() {
    var rgb = kvn.outputPixels("960,540").split(",").map(Number);
    var names = {red: [255, 0, 0], green: [0, 128, 0], blue: [0, 0, 255]};
    for (var name in names) {
        var c = names[name];
        if (Math.abs(rgb[0] - c[0]) < 40 && Math.abs(rgb[1] - c[1]) < 40 && Math.abs(rgb[2] - c[2]) < 40)
            return name;
    }
    return "other";
}

var work = kvn.readFile("work-folder.txt");
var marker = kvn.addInput("Colour", JSON.stringify({colour: "#FFFF00"}));
var list = kvn.addInput("List", "{}");
kvn.patchInput(list, JSON.stringify({
    list: {items: [{path: work + "/red.mp4", enabled: true}, {path: work + "/green.mp4", enabled: false},
                   {path: work + "/blue.mp4", enabled: true}]},
    triggers: [{trigger: "OnCompletion", function: "PreviewInput", input: marker}]
}));
kvn.exec("Cut", list);
kvn.sleep(1000);
check(centreColour() === "red", "the first item shows before play: " + centreColour());
kvn.exec("Play", list);
var seen = [];
for (var waited = 0; waited < 8000 && input(list).state === "Running"; waited += 50) {
    var colour = centreColour();
    if (colour !== "other" && seen[seen.length - 1] !== colour)
        seen.push(colour);
    kvn.sleep(50);
}
kvn.log("list: colours seen " + seen.join(" "));
check(seen.join(" ") === "red blue", "red then blue, got " + seen.join(" "));
kvn.sleep(300);
var done = input(list);
check(done.state !== "Running", "the list stopped: " + done.state);
check(done.selectedIndex === 2, "it stays on blue: " + done.selectedIndex);
check(JSON.parse(kvn.state()).preview === marker, "OnCompletion previewed the marker");
kvn.hook("snapshotPng", "list-end.png");
kvn.log("expect-pixel list-end.png 960,540 #0000FF 12");
"ok";
