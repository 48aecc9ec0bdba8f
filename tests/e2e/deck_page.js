// peers: browser
// The web deck in chromium (tests/browser/deck_page.js): the default deck
// over two Colour inputs, at 1280 and 400 px, with a markup title; this
// script stops and restarts the web server when the scenario asks and has
// the Program tile's red and a blue input tile judged in the screenshots.
// time-limit: 170
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(green, '{"title":"<b>x</b>"}');
expectEqual(kvn.exec("Cut", red), "", "red on Program");

var result = serveBrowser(function (request) {
    kvn.updateSettings(JSON.stringify({web: {enabled: request.web}}));
}, 150000);
expectEqual(result.served, 2, "the server stopped and started once");
function centre(tile) { return Math.round(tile.x + tile.w / 2) + "," + Math.round(tile.y + 8); }
// Button 1 (red, on Program) is #B71C1C; button 4 keeps its #1A3C75 face.
var shots = [["browser/screens/deck-1280.png", result.figures.wide], ["browser/screens/deck-400.png", result.figures.narrow]];
for (var i = 0; i < shots.length; ++i) {
    kvn.log("expect-pixel " + shots[i][0] + " " + centre(shots[i][1][0]) + " #B71C1C 20");
    kvn.log("expect-pixel " + shots[i][0] + " " + centre(shots[i][1][3]) + " #1A3C75 20");
}
"ok";
