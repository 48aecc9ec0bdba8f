// netns:
// time-limit: 150
// The ✕ of a card whose input is on air, as an operator meets it: a Colour
// on the Output, a lower third on overlay 1 and an aiortc guest on the
// Output. Each ✕ asks first, naming where the input is on air (and the
// guest whose call it ends); No keeps it there, Yes takes it off, and
// "Restore closed input" puts it back on air: judged by the Output's
// pixels and the show's state, the guest by her joining again.
// remove_on_air.check.sh reads the questions asked.
var GREEN = "#20A040", BLUE_BAR = "#1F4FA8", RED = "#C82828";
function inside(r, box) { return r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w && r.y + r.h <= box.y + box.h; }
function card(key) {
    var number = input(key).number;
    return rects(kvn.widgetRects("", "kvn::InputCard")).sort(function (a, b) { return a.y - b.y || a.x - b.x; })[number - 1];
}
// The card's ✕, answered `answer` once its question is up.
function closeCard(key, answer) {
    var close = eventually(function () {
        var found = rects(kvn.tipButtons("", "Close")).filter(function (r) { return inside(r, card(key)); });
        expectEqual(found.length, 1, "one close button on the card of " + input(key).title);
        return found[0];
    });
    kvn.answerModal(answer, 10000);
    kvn.mouse("", close.x + Math.floor(close.w / 2), close.y + Math.floor(close.h / 2), "click");
    waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the question answered " + answer, 15000);
}
// The top bar's restore button, labelled "Undo", which names the input it
// brings back.
function restore(name) {
    var button = eventually(function () {
        var found = rects(kvn.tipButtons("", "Restore closed input: " + name));
        expectEqual(found.length, 1, "the restore button naming " + name);
        expectEqual(rects(kvn.textButtons("", "Undo")), found, "its label");
        return found[0];
    });
    kvn.mouse("", button.x + Math.floor(button.w / 2), button.y + Math.floor(button.h / 2), "click");
}
function connected(key) { return input(key) !== null && (input(key).source.call || {}).connected === true; }
// What the guest heard of the host's side: "bye" hangs up, "away" says
// the input she called went.
function heard(guest, type) {
    return guests({do: "messages", guest: guest}).messages.filter(function (m) {
        return m === JSON.stringify({type: type});
    }).length;
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}, web: {enabled: true, port: 8088, callCloud: false}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var colour = kvn.addInput("Colour", JSON.stringify({colour: GREEN}));
var title = kvn.addInput("Title", JSON.stringify({path: "classic-Blue"}));
var call = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));  // titled by its guest
kvn.patchInput(colour, '{"title":"Green"}');
kvn.patchInput(title, '{"title":"Lower Third"}');
expectEqual(kvn.exec("Cut", colour), "", "the Colour on air");
expectEqual(kvn.exec("OverlayInput1In", title), "", "the lower third on overlay 1");
var sky = [320, 90], bar = [400, 267];  // above the lower third, and its blue bar
expectOutput("the Colour and the lower third on air", [[sky[0], sky[1], GREEN], [bar[0], bar[1], BLUE_BAR]]);

// The Colour: No keeps it on air; Yes takes it off; restored, it is on air again.
closeCard(colour, "No");
expectEqual([input(colour) !== null, show().active], [true, colour], "No keeps the Colour on air");
expectOutput("the Colour still on air", [[sky[0], sky[1], GREEN]]);
closeCard(colour, "Yes");
waitFor(function () { return input(colour) === null; }, "the Colour removed");
expectOutput("black where the Colour was", [[sky[0], sky[1], "#000000", 8], [bar[0], bar[1], BLUE_BAR]]);
restore("Green");
waitFor(function () { return show().active === colour; }, "the Colour back on the Output");
expectOutput("the Colour on air again", [[sky[0], sky[1], GREEN], [bar[0], bar[1], BLUE_BAR]]);

// The lower third on overlay 1.
closeCard(title, "No");
expectEqual(show().overlays[0].input, title, "No keeps the lower third on overlay 1");
closeCard(title, "Yes");
waitFor(function () { return input(title) === null; }, "the lower third removed");
expectOutput("the lower third off air", [[bar[0], bar[1], GREEN]]);
restore("Lower Third");
waitFor(function () { return show().overlays[0].input === title; }, "the lower third back on overlay 1");
expectOutput("the lower third on air again", [[sky[0], sky[1], GREEN], [bar[0], bar[1], BLUE_BAR]]);

// The guest on the Output.
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
function join(name) {
    var joined = guests({do: "join", guest: name.toLowerCase(), name: name, password: "pa", size: [320, 180],
                         colour: [200, 40, 40], wait: true});
    expectEqual([joined.status, joined.state], [200, "connected"], name + " joins: " + joined.body);
    waitFor(function () { return connected(call); }, name + " on the input", 10000);
}
join("Ada");
expectEqual(kvn.exec("Cut", call), "", "the guest on air");
expectOutput("the guest on air", [[sky[0], sky[1], RED]]);
closeCard(call, "No");
expectTrue(connected(call), "No keeps the guest connected");
expectEqual([show().active, guests({do: "state", guest: "ada"}).state, heard("ada", "bye"), heard("ada", "away")],
            [call, "connected", 0, 0], "the guest still on air and in her call");
expectOutput("the guest still on air", [[sky[0], sky[1], RED]]);
closeCard(call, "Yes");
waitFor(function () { return input(call) === null; }, "the guest's input removed");
waitFor(function () { return heard("ada", "away") === 1; }, "the guest told her input went", 10000);
expectOutput("black where the guest was", [[sky[0], sky[1], "#000000", 8]]);
restore("Ada");
waitFor(function () { return show().active === call; }, "the call input back on the Output");
guests({do: "close", guest: "ada"});
join("Bea");
expectOutput("the next guest on air on the restored input", [[sky[0], sky[1], RED], [bar[0], bar[1], BLUE_BAR]]);
"on-air inputs are closed only when the operator says so";
