// The Presenter View input following a five-page PDF deck: made by the
// deck's card item, on slide 2 its saved view reads "2 / 5", the deck's
// title and slide 2's notes (tesseract) and shows pages 2 and 3 in the Now
// and Next boxes (pixels); "NextItem" on the deck moves both; with the
// clock off no new picture is delivered, with it on one a second; the
// "Notes" layout shows no slide.
function view() { return "Input" + input(pv).number; }
function at(x, y) { return kvn.viewPixels(view(), x + "," + y).split(",").map(Number); }
function shows(points) {
    return points.every(function (p) { return nearHex(at(p[0], p[1]), p[2], 40); });
}
var saves = 0;
// Saves the view and names what the judges read in it. The counter "2 / 5"
// is read in two crops: whole, tesseract reads its bold slash as a 1.
function judged(what, points, texts) {
    var png = "view" + (++saves) + ".png";
    expectTrue(kvn.saveView(view(), png), "the view saved as " + png + " (" + what + ")");
    points.forEach(function (p) { kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " #" + p[2] + " 40"); });
    texts.forEach(function (t) { kvn.log("expect-text " + png + " " + t[0] + " " + t[1]); });
}
function serial() { return JSON.parse(kvn.sourceStats(pv)).serial; }
// Sample points clear of the page numbers: the right-hand bottom of each box.
var nowAt = [705, 530], nextAt = [480, 973];

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var deck = kvn.addInput("PDF", JSON.stringify({path: work + "/deck.pdf"}));
kvn.patchInput(deck, '{"title":"Quarterly Review"}');
expectEqual(kvn.inputMenu(deck, "Create Presenter View Input"), "Create Presenter View Input", "the card item");
var made = show().inputs.filter(function (i) { return i.type === "PresenterView"; });
expectEqual(made.length, 1, "one Presenter View input");
var pv = made[0].key;
expectEqual(made[0].title, "Quarterly Review - Presenter", "its title");
kvn.watchView(view(), true);

waitFor(function () { return shows([[nowAt[0], nowAt[1], "FF0000"]]); }, "the deck's first page", 15000);
expectEqual(kvn.exec("SelectIndex", deck, "2"), "", "slide 2");
waitFor(function () { return shows([[nowAt[0], nowAt[1], "00FF00"], [nextAt[0], nextAt[1], "0000FF"]]); },
        "pages 2 and 3: " + at(nowAt[0], nowAt[1]) + " " + at(nextAt[0], nextAt[1]));
judged("slide 2", [[nowAt[0], nowAt[1], "00FF00"], [nextAt[0], nextAt[1], "0000FF"]],
       [["25,10,50,60", "2 /"], ["55,10,60,60", "5"], ["640,10,640,60", "Quarterly Review"],
        ["970,110,920,80", "Revenue grew"]]);

expectEqual(kvn.exec("NextItem", deck), "", "NextItem on the deck");
waitFor(function () { return shows([[nowAt[0], nowAt[1], "0000FF"], [nextAt[0], nextAt[1], "FFFF00"]]); },
        "pages 3 and 4");
judged("slide 3", [[nowAt[0], nowAt[1], "0000FF"], [nextAt[0], nextAt[1], "FFFF00"]],
       [["25,10,50,60", "3 /"], ["55,10,60,60", "5"], ["970,110,920,80", "Costs fell"]]);

// The clock: off, nothing new is delivered; on, a picture a second.
// Each switch first draws its own picture: the counts start once it is in.
var drawn = serial();
expectEqual(kvn.inputMenu(pv, "Presenter View/Show the clock"), "Presenter View / Show the clock", "clock off");
waitFor(function () { return input(pv).source.params.clock === false; }, "the clock param off");
picturesSettled(pv, "the view without the clock", drawn);
var still = serial();
kvn.sleep(2000);
expectEqual(serial(), still, "no new picture in 2 s with the clock off");
expectEqual(kvn.inputMenu(pv, "Presenter View/Show the clock"), "Presenter View / Show the clock", "clock on");
waitFor(function () { return serial() > still; }, "the picture with the clock", 20000);
var ticking = serial();
kvn.sleep(2500);
var grown = serial() - ticking;
expectTrue(grown >= 2 && grown <= 4, "about one picture a second with the clock on: " + grown);

expectEqual(kvn.inputMenu(pv, "Presenter View/Notes only"), "Presenter View / Notes only", "the Notes layout");
waitFor(function () { return shows([[nowAt[0], nowAt[1], "000000"], [nextAt[0], nextAt[1], "000000"]]); },
        "no slides in the Notes layout");
judged("notes only", [[nowAt[0], nowAt[1], "000000"], [nextAt[0], nextAt[1], "000000"], [1500, 900, "000000"]],
       [["60,110,900,80", "Costs fell"]]);
expectEqual(input(pv).source.params.layout, "Notes", "the layout param");
kvn.watchView(view(), false);
"ok";
