// The web deck in chromium: the grid at laptop and phone width (the compact
// layout keeps the order; the tiles' places go to the program's script,
// which has their pixels judged in the screenshots), a markup label shown
// as written, and the back-off while the server is away, then recovery.
"use strict";

const path = require("path");
const {openPage} = require("./pages.js");

async function tiles(page) {
    return page.$$eval("#grid .btn", list => list.map(b => {
        const r = b.getBoundingClientRect();
        return {x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height),
                shown: !b.hidden && r.width > 0, text: b.querySelector(".text") ? b.querySelector(".text").textContent : ""};
    }));
}

function inOrder(list) {
    for (let i = 1; i < list.length; ++i)
        if (list[i].y < list[i - 1].y || (list[i].y === list[i - 1].y && list[i].x <= list[i - 1].x))
            return false;
    return true;
}

module.exports = async function deckPage(t) {
    const browser = await t.launch();
    const problems = [];
    const page = await openPage(t, browser, "/deck", problems, [1280, 800]);
    t.check(await page.title() === "Button Deck - Kavren", "the page title is " + await page.title());
    await t.waitFor(() => page.$eval("#connWord", c => c.textContent === "Online"), "the page online");
    await t.waitFor(async () => (await tiles(page)).length === 18, "18 tiles");
    await t.waitFor(() => page.$$eval(".btn.program", l => l.length === 1), "the Program tile");
    const wide = await tiles(page);
    t.check(wide.filter(x => x.shown).length === 18 && inOrder(wide), "the 3 × 6 grid at 1280 px");
    t.check(wide[1].text === "2\n<b>x</b>", "the markup label shows as " + JSON.stringify(wide[1].text));
    t.check(await page.$$eval("#grid b", l => l.length) === 0, "the markup label became an element");
    await page.screenshot({path: path.join(t.out, "screens", "deck-1280.png")});
    t.figures.wide = wide;

    await page.setViewport({width: 400, height: 800});
    await t.waitFor(async () => (await tiles(page)).filter(x => x.shown).length === 16, "the compact grid");
    const narrow = (await tiles(page)).filter(x => x.shown);
    const columns = new Set(narrow.map(x => x.x)).size;
    t.check(columns < 6 && inOrder(narrow), "the compact grid has " + columns + " columns, in order");
    await page.screenshot({path: path.join(t.out, "screens", "deck-400.png")});
    t.figures.narrow = narrow;

    t.check(problems.length === 0, problems.join("; "));
    const online = problems.length;
    t.request({web: false});
    await t.waitFor(() => page.$eval("#connWord", c => c.textContent === "Offline"), "Offline", 15000);
    t.check(await page.$eval("#conn", c => getComputedStyle(c.querySelector(".dot")).backgroundColor) ===
            "rgb(229, 72, 77)", "the red dot while offline");
    t.request({web: true});
    await t.waitFor(() => page.$eval("#connWord", c => c.textContent === "Online"), "Online again", 20000);
    // Refused connections, and the "Busy" a poll caught by the stop gets, are
    // the console's own notes while the server is away.
    const real = problems.slice(online).filter(p => !p.includes("ERR_CONNECTION_REFUSED") &&
                                                    !p.includes("status of 503"));
    t.check(real.length === 0, real.join("; "));
    t.note("deck page judged");
};
