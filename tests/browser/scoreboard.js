// The scorekeeper page in chromium, judged from outside the page where it
// can be: the score a tap set is read from the route's /state, the markup
// team name from a screenshot (tesseract runs in the check) and the
// elements. The program's script (tests/e2e/scoreboard.js) adds the input
// and names the team when asked.
"use strict";

const path = require("path");
const {openPage} = require("./pages.js");

const kMarkup = "<img src=x onerror=alert(1)>";

async function boardState(t) {
    const reply = await t.get("/scoreboard/state");
    t.check(reply.status === 200, "/scoreboard/state answered " + reply.status);
    return JSON.parse(reply.text).state;
}

module.exports = async function scoreboard(t) {
    const browser = await t.launch();
    const problems = [];
    const page = await openPage(t, browser, "/scoreboard", problems, [390, 844]);
    t.check(await page.title() === "Scoreboard - Kavren", "the page title is " + await page.title());
    await t.waitFor(() => page.$eval("#conn", c => c.textContent.includes("Online")), "the page online");
    await t.waitFor(() => page.$eval("#empty", e => !e.hidden && e.textContent.includes("No Scoreboard input")),
                    "the hint without a Scoreboard");
    t.check(await page.$eval("#board", b => b.hidden), "the board is shown without a Scoreboard");
    t.note("the hint shows without a Scoreboard");

    t.request({add: "Scoreboard"});
    await t.waitFor(() => page.$eval("#board", b => !b.hidden), "the teams after the input was added", 20000);
    await t.waitFor(() => page.$eval("#home .banner", b => b.textContent === "HOME"), "the home banner");
    const sent = [];
    page.on("request", request => {
        if (request.url().includes("/scoreboard/action"))
            sent.push(request.method() + " " + new URL(request.url()).search);
    });
    const plus3 = await page.$$eval("#home .buttons button", buttons => buttons.map(b => b.textContent));
    t.check(JSON.stringify(plus3) === JSON.stringify(["+1", "+2", "+3", "−1"]), "the buttons are " + plus3);
    await page.evaluate(() => [...document.querySelectorAll("#home .buttons button")][2].click());
    await t.waitFor(async () => (await boardState(t)).home.score === 3, "the score 3 in /state");
    await t.waitFor(() => page.$eval("#home .score", s => s.textContent === "3"), "the page shows 3");
    t.check(sent.length === 1 && /^POST \?/.test(sent[0]) && /fn=HomeAdd/.test(sent[0]) && /value=3/.test(sent[0]),
            "the tap sent " + JSON.stringify(sent));
    t.note("+3 posted HomeAdd with value 3");

    t.request({homeName: kMarkup});
    await t.waitFor(() => page.$eval("#home .banner", (b, text) => b.textContent === text.toUpperCase(), kMarkup),
                    "the markup name as text");
    const injected = await page.$$eval("img", images => images.filter(i => i.getAttribute("src") === "x").length);
    t.check(injected === 0, "the markup name became an element");
    // Wide enough for the whole name: on a phone the banner ends it with an ellipsis.
    await page.setViewport({width: 1280, height: 800});
    await t.sleep(300);
    const banner = await page.$("#home .banner");
    await banner.screenshot({path: path.join(t.out, "screens", "banner.png")});
    t.note("the markup name shows as text");

    const get = await t.get("/scoreboard/action?fn=HomeAdd");
    t.check(get.status === 405 && JSON.parse(get.text).error === "Use POST", "GET /scoreboard/action: " + get.status);
    t.check((await boardState(t)).home.score === 3, "a GET of the action changed the score");
    // The production state document (served here as /api/kavren) asks the route.
    const production = JSON.parse((await t.get("/api/kavren")).text);
    t.check(Array.isArray(production.scoreboards) && production.scoreboards.length === 1 &&
            production.scoreboards[0].home.score === 3,
            "/api/kavren scoreboards: " + JSON.stringify(production.scoreboards));
    t.check(problems.length === 0, "page problems: " + problems.join("; "));
    await page.close();
};
