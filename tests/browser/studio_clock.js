// The /clock page in chromium beside the program on a frozen wall clock
// (tests/e2e/studio_clock.js): shown at the size of the program's Studio
// Clock view, it draws the program's time (the server offset), not the
// browser's; a 503 answer shows "Connection lost" until the route answers
// again; /clock/state and the production state carry the next event, then
// null once the program has dropped it. The screenshot goes to the
// program's judge beside the view's picture.
"use strict";

const fs = require("fs");
const path = require("path");
const {openPage} = require("./pages.js");

// The program notes its view's size as the name of a file in its work folder.
async function viewSize(t) {
    const work = path.join(t.out, "..");
    const name = await t.waitFor(() => fs.readdirSync(work).find(n => /^view-size-\d+x\d+\.png$/.test(n)),
                                 "the program's view size", 170000);
    const [, w, h] = /(\d+)x(\d+)/.exec(name);
    return [Number(w), Number(h)];
}

// Whether the canvas shows the program's 10:15:30: dot 30 lit, dot 31 not,
// and the rundown box's green border.
function showsProgramTime(W, H) {
    const ctx = document.getElementById("clock").getContext("2d");
    const ratio = window.devicePixelRatio || 1;
    const px = (x, y) => Array.from(ctx.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data);
    const near = (p, hex) => [1, 3, 5].every((at, k) => Math.abs(p[k] - parseInt(hex.substr(at, 2), 16)) <= 24);
    const m = Math.max(8, Math.min(W, H) / 28), S = Math.min(W / 2 - 2 * m, H - 2 * m), R = S / 2;
    const cx = (W / 2 - 2 * m - S) / 2 + 1.5 * m + R, cy = (H - S) / 2 + R;
    const dot = i => px(cx + 0.93 * R * Math.sin(i * Math.PI / 30), cy - 0.93 * R * Math.cos(i * Math.PI / 30));
    const h = H - 2 * m, gap = 0.035 * h, unit = (h - 4 * gap) / 0.915;
    const boxY = m + unit * 0.27 + gap / 2 + unit * 0.075 + gap + unit * 0.18 + gap, bh = unit * 0.22;
    const seen = {dot30: dot(30), dot31: dot(31), border: px(W / 2 + m / 2 + 1, boxY + bh / 2)};
    if (near(seen.dot30, "#FF2D1F") && near(seen.dot31, "#2C0E0C") && near(seen.border, "#3CDC5A"))
        return true;
    throw new Error(JSON.stringify(seen));
}

module.exports = async function studioClock(t) {
    // Chromium starts while the program is still at its own checks: on
    // two busy cores its start takes most of a minute.
    const launching = t.launch();
    const [W, H] = await viewSize(t);
    const browser = await launching;
    const problems = [];
    const page = await openPage(t, browser, "/clock", problems, [W, H]);
    t.check(await page.title() === "Studio Clock · Kavren", "the page title is " + await page.title());
    await t.waitFor(() => page.evaluate(showsProgramTime, W, H), "the program's 10:15:30 on the canvas", 20000);
    await page.screenshot({path: path.join(t.out, "screens", "clock-page.png")});
    t.note("screenshot at " + W + "x" + H);

    // A busy program (503): the lost state, then back.
    await page.setRequestInterception(true);
    const busy = request => request.url().includes("/clock/state")
        ? request.respond({status: 503, contentType: "text/plain", body: "Busy"}) : request.continue();
    page.on("request", busy);
    await t.waitFor(() => page.$eval("#lost", b => !b.hidden && b.textContent === "Connection lost"
                                                   && getComputedStyle(b).backgroundColor === "rgb(139, 0, 0)"),
                    "the lost state on a 503", 10000);
    page.off("request", busy);
    await page.setRequestInterception(false);
    await t.waitFor(() => page.$eval("#lost", b => b.hidden), "the banner gone once the route answers", 10000);

    const state = JSON.parse((await t.get("/clock/state")).text);
    t.check(state.next && state.next.label === "Weather" && state.next.function === "Cut", "next: " + JSON.stringify(state.next));
    const production = JSON.parse((await t.get("/api/kavren")).text);
    t.check(production.studioClock && production.studioClock.next && production.studioClock.next.atText === "10:20:00",
            "the production state's studioClock: " + JSON.stringify(production.studioClock));
    t.request({events: false});
    await t.waitFor(async () => JSON.parse((await t.get("/clock/state")).text).next === null, "next null", 10000);
    // The busy answers are the console's own notes.
    const real = problems.filter(p => !p.includes("status of 503"));
    t.check(real.length === 0, real.join("; "));
    t.note("clock page judged");
};
