// netns:
// time-limit: 180
// Guests and guessers of the call server (call_guessing.peers.sh, aiortc
// guests and their posts from 43 addresses of the LAN): a new Video Call
// input gets a password of its own, which its guest link in
// the Call Manager carries, and the Call Manager warns of the input whose
// password the operator cleared. A join with no password and a bad offer
// leaves that input's connected guest connected. 38 addresses guessing 8
// times each at the password are answered 403 five times and 429 the other
// 299 times (the wait's clock held); the right password waits too, and
// joins once the wait is over; hang-ups naming that call with wrong
// passwords count as guesses as well.
var W = "Call Manager";
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function statuses(answers) {
    var counts = {};
    answers.forEach(function (a) { counts[a.status] = (counts[a.status] || 0) + 1; });
    return counts;
}
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
expectTrue(/^\d+$/.test(kvn.hook("logins.clock", "hold")), "the wrong passwords' clock held");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

// A new Video Call: a password of its own, which its link carries.
var guarded = kvn.addInput("VideoCall", "{}");
var password = input(guarded).source.call.password;
expectTrue(/^\d{10}$/.test(password), "the new call's password: " + password);
var open = kvn.addInput("VideoCall", JSON.stringify({call: {password: ""}}));  // its password cleared
expectEqual(kvn.exec("CallManagerShowHide"), "", "CallManagerShowHide");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Call Manager", 5000);
var texts = "";
waitFor(function () { texts = kvn.widgetTexts(W); return texts.indexOf("/call?pw=" + password + "&fp=") >= 0; },
        "the new call's guest link with its password: " + texts, 10000);
expectEqual(texts.split("QLabel: No password: any LAN host can join this call").length - 1, 1,
            "the warning, on the row of the input without a password: " + texts);
kvn.exec("CallManagerShowHide");

// Ada on the open input; a join with no password and a bad offer leaves her connected.
var ada = guests({do: "join", guest: "ada", name: "Ada", password: "", wait: true});
expectEqual([ada.status, ada.state], [200, "connected"], "Ada joins the open input: " + ada.body);
waitFor(function () { return input(open).title === "Ada"; }, "Ada on her input", 10000);
var kick = guests({do: "post", path: "/call/join", body: JSON.stringify({sdp: "v=0"}), source: "10.77.31.6"});
kvn.log("the join with no password and a bad offer: " + JSON.stringify(kick));
expectEqual(kick.status, 400, "the bad offer refused: " + kick.body);
expectEqual([input(open).title, input(open).source.call.connected], ["Ada", true], "Ada still on her input");
expectEqual(guests({do: "state", guest: "ada"}).state, "connected", "Ada still connected");
expectTrue(guests({do: "messages", guest: "ada"}).messages.indexOf('{"type":"bye"}') < 0, "Ada was not told bye");

// 38 addresses, 8 guesses each, taking turns.
var posts = [];
for (var round = 0; round < 8; ++round)
    for (var a = 2; a <= 39; ++a)
        posts.push({path: "/call/join", source: "10.77.30." + a,
                    body: JSON.stringify({password: "guess-" + a + "-" + round, name: "X", sdp: "v=0"})});
var guessed = guests({do: "posts", posts: posts}).answers;
kvn.log("38 addresses x 8 guesses: " + JSON.stringify(statuses(guessed)));
expectEqual(statuses(guessed), {403: 5, 429: 299}, "the guesses' answers");
expectEqual(guessed[5].body, '{"error":"Too many wrong passwords — try again in 1 s","ok":false}', "the wait's text");
expectTrue(/Kavren Call: 5 wrong passwords for Input 1 \(Kavren Call\); each further try waits longer, up to 30 s/
               .test(logText()), "the log names the input");

// The right password waits too; once the wait is over it joins.
var early = guests({do: "post", path: "/call/join", source: "10.77.31.6",
                    body: JSON.stringify({password: password, name: "Bea", sdp: "v=0"})});
expectEqual(early.status, 429, "the right password during the wait: " + early.body);
kvn.hook("logins.clock", "+1000");
var bea = guests({do: "join", guest: "bea", name: "Bea", password: password, wait: true});
expectEqual([bea.status, bea.state], [200, "connected"], "Bea joins with the right password: " + bea.body);
waitFor(function () { return input(guarded).title === "Bea"; }, "Bea on the new call's input", 10000);

// Hang-ups naming her call with wrong passwords are guesses too.
var id = JSON.parse(bea.body).id;
var hangups = [];
for (var h = 0; h < 5; ++h)
    hangups.push({path: "/call/hangup", source: "10.77.31." + (2 + h), body: JSON.stringify({id: id, password: "no-" + h})});
expectEqual(statuses(guests({do: "posts", posts: hangups}).answers), {200: 5}, "the hang-ups answered");
expectEqual(input(guarded).title, "Bea", "Bea stays");
var waiting = guests({do: "post", path: "/call/join", source: "10.77.31.6",
                      body: JSON.stringify({password: password, name: "Cy", sdp: "v=0"})});
expectEqual(waiting.status, 429, "the right password waits after the wrong hang-ups: " + waiting.body);
expectEqual(guests({do: "state", guest: "bea"}).state, "connected", "Bea still connected");
kvn.hook("logins.clock", "");
"call guessing ok";
