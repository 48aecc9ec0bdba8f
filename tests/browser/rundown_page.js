// The /rundown page in chromium, judged from outside the page: what GO
// changed is read back from the program's XML state (/api). The show comes
// from tests/e2e/rundown_page.js: three inputs and a rundown of three
// segments, the second named with markup. Screenshots go to OUT/screens/.
"use strict";

const path = require("path");
const {xmlState, openPage, screenshots, checkMarkupIsText} = require("./pages.js");

const kMarkup = "<img src=x onerror=alert(1)>";

const text = (page, selector) => page.$eval(selector, e => e.textContent);
const shown = (page, selector) => page.$eval(selector, e => getComputedStyle(e).display !== "none");

module.exports = async function rundownPage(t) {
    const browser = await t.launch();
    t.note("chromium " + await browser.version());
    const problems = [];

    // The query wins over what local storage holds; without it the stored choices return.
    const page = await openPage(t, browser, "/rundown", problems);
    await page.evaluate(() => { localStorage.setItem("rd.ctl", "0"); localStorage.setItem("rd.list", "1"); });
    await page.goto(new URL("/rundown?controls=1&list=0", t.base).href, {waitUntil: "load"});
    t.check(await shown(page, "#controls"), "controls=1 did not show the buttons");
    t.check(!(await shown(page, "#list")), "list=0 did not hide the running order");
    await page.goto(new URL("/rundown", t.base).href, {waitUntil: "load"});
    t.check(!(await shown(page, "#controls")), "the stored controls=0 was not restored");
    t.check(await shown(page, "#list"), "the stored list=1 was not restored");
    await page.goto(new URL("/rundown?controls=1", t.base).href, {waitUntil: "load"});

    await t.waitFor(async () => (await text(page, "#pill")) === "READY", "the READY pill");
    t.check(await text(page, "#name") === "Waiting for GO", "before GO the name reads " + await text(page, "#name"));
    await t.waitFor(() => page.$$eval(".row", rows => rows.length === 3), "three rows in the running order");
    const names = await page.$$eval(".row .rname", rows => rows.map(r => r.textContent));
    t.check(JSON.stringify(names) === JSON.stringify(["Opening", kMarkup, "Close"]), "rows " + JSON.stringify(names));
    await checkMarkupIsText(t, page, "rundown");
    await screenshots(t, page, "rundown-ready");

    // GO posts "next": segment 1's input goes on programme.
    const posted = [];
    page.on("request", request => {
        if (request.url().includes("/rundown/") && !request.url().endsWith("/state"))
            posted.push(request.method() + " " + new URL(request.url()).pathname);
    });
    await page.click("#go");
    await t.waitFor(async () => (await xmlState(t)).active === 1, "input 1 on air after GO");
    await t.waitFor(async () => (await text(page, "#pill")) === "ON AIR", "the ON AIR pill");
    t.check(JSON.stringify(posted) === JSON.stringify(["POST /rundown/next"]), "GO sent " + JSON.stringify(posted));
    t.check(await text(page, "#name") === "Opening", "on air: " + await text(page, "#name"));
    t.check(await text(page, "#nextName") === "2. " + kMarkup, "next: " + await text(page, "#nextName"));
    t.check(await text(page, "#position") === "NOW · 1/3", "position " + await text(page, "#position"));
    t.check(await page.$eval(".row.onair .marker", m => m.textContent) === "▶", "no ▶ on the row on air");
    await screenshots(t, page, "rundown-on-air");

    await page.click("#startStop");
    await t.waitFor(async () => (await text(page, "#pill")) === "STOPPED", "the STOPPED pill");
    await t.waitFor(async () => (await text(page, "#startStop")) === "Resume", "the Resume button");
    await screenshots(t, page, "rundown-stopped");
    t.check(problems.length === 0, "problems in the page: " + problems.join("; "));

    // The program's server goes away: the page says so.
    t.request({settings: {web: {enabled: false}}});
    await t.waitFor(() => page.$eval("#lost", b => !b.hidden && b.textContent === "Connection lost"),
                    "the Connection lost banner", 15000);
    await page.screenshot({path: path.join(t.out, "screens", "rundown-connection-lost-1366x768.png")});
    t.note("rundown: pills, preferences, GO, hold and the lost connection");
};
