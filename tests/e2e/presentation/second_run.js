// The second run of presentation.js on the same data folder, with no
// converter on PATH: the .pptx comes from the cache, and a .key names what
// it needs.
var work = kvn.readFile("work-folder.txt");
function deck(name) { return work + "/decks/" + name; }
function centre() { return kvn.outputPixels("960,540").split(",").map(Number); }
function near(rgb, want) {
    return Math.abs(rgb[0] - want[0]) <= 8 && Math.abs(rgb[1] - want[1]) <= 8 && Math.abs(rgb[2] - want[2]) <= 8;
}
var talk = kvn.addInput("PowerPoint", JSON.stringify({path: deck("talk.pptx")}));
kvn.exec("Cut", talk);
waitFor(function () { return near(centre(), [255, 255, 0]); }, "the cached deck, yellow", 15000);
var key = kvn.addInput("PowerPoint", JSON.stringify({path: deck("talk.key")}));
kvn.exec("Cut", key);
waitFor(function () { return !!input(key).error; }, "the .key deck's error", 15000);
expectTrue(input(key).error.indexOf("A .key file needs") === 0, "the .key message: " + input(key).error);
expectTrue(kvn.saveOutput("key.png"), "saveOutput key");
kvn.log("expect-text key.png 0,560,1920,50 A.keyfileneeds");
"second run ok";
