// Every page the web server serves, on a phone: chromium emulating a touch
// screen at 390 x 844 and at 320 x 640. Each page declares the phone's
// width (a viewport tag), names the program's icon, lays out within the
// screen's width (no element beyond its right edge, nothing to scroll
// sideways), logs no console error and fails no request; its main control
// is tapped where it shows and what the tap changed is read from the
// program's own documents (/api and the pages' routes), never from the
// page. The show comes from tests/e2e/phone_pages.js.
"use strict";

const path = require("path");
const {xmlState} = require("./pages.js");

const kPhones = [[390, 844], [320, 640]];

async function json(t, urlPath) {
    const reply = await t.get(urlPath);
    t.check(reply.status === 200, urlPath + " answered " + reply.status);
    return JSON.parse(reply.text);
}

// What the page's layout leaves beyond the screen's width: the document's
// own width, and visible elements reaching past either edge. Inside a box
// that scrolls sideways on purpose they can still be reached; text cut off
// inside a box on the screen (an ellipsis) is not beyond it; a control
// always counts, and so does what the page itself hides (its overflow).
function layoutFaults() {
    const width = document.documentElement.clientWidth;
    const faults = [];
    if (width !== window.innerWidth)
        faults.push("laid out " + width + " px wide on a " + window.innerWidth + " px screen");
    if (document.documentElement.scrollWidth > width + 1)
        faults.push("the document is " + document.documentElement.scrollWidth + " px wide");
    const scrollsSideways = node => {
        for (let p = node.parentElement; p && p !== document.body; p = p.parentElement) {
            const overflow = getComputedStyle(p).overflowX;
            if ((overflow === "auto" || overflow === "scroll") && p.scrollWidth > p.clientWidth)
                return true;
        }
        return false;
    };
    const clippedOnScreen = node => {
        for (let p = node.parentElement; p && p !== document.body; p = p.parentElement) {
            const overflow = getComputedStyle(p).overflowX;
            const r = p.getBoundingClientRect();
            if ((overflow === "hidden" || overflow === "clip") && r.left > -1 && r.right < width + 1)
                return true;
        }
        return false;
    };
    const control = node => node.matches("a, button, input, select, textarea, [tabindex]");
    const name = node => node.tagName.toLowerCase() + (node.id ? "#" + node.id : "") +
        (node.className && typeof node.className === "string" ? "." + node.className.trim().split(/\s+/).join(".") : "");
    for (const node of document.body.querySelectorAll("*")) {
        const style = getComputedStyle(node);
        if (style.visibility === "hidden" || style.display === "none")
            continue;
        const r = node.getBoundingClientRect();
        if (r.width < 1 || r.height < 1 || (r.left > -1 && r.right < width + 1) || scrollsSideways(node) ||
            (!control(node) && clippedOnScreen(node)))
            continue;
        faults.push(name(node) + " at x " + Math.round(r.left) + ".." + Math.round(r.right));
        if (faults.length > 6)
            break;
    }
    return faults;
}

// Taps the element where it shows on the screen, after scrolling the page
// (up or down only) to bring it into view; an element off the screen's
// width cannot be tapped.
async function tap(t, page, selector) {
    const box = await page.$eval(selector, node => {
        let r = node.getBoundingClientRect();
        window.scrollBy(0, r.top + r.height / 2 - window.innerHeight / 2);
        r = node.getBoundingClientRect();
        return {x: r.left, y: r.top, w: r.width, h: r.height, width: document.documentElement.clientWidth};
    });
    t.check(box.w > 0 && box.h > 0, selector + " is not shown");
    t.check(box.x >= -0.5 && box.x + box.w <= box.width + 0.5,
            selector + " lies beyond the screen's width: " + JSON.stringify(box));
    await page.touchscreen.tap(box.x + box.w / 2, box.y + box.h / 2);
}

const lightOf = (show, number) => number === show.active ? "1" : number === show.preview ? "2" : "0";

// Each page: its path, when it is ready, and its main control's tap with
// what the tap must change, judged from outside the page. `n` counts the
// phones (0, 1), so that each tap has something new to do.
const kPages = [
    {path: "/", ready: p => p.$$eval(".card", c => c.length === 6),
     act: async (t, p) => {
         const before = await xmlState(t);
         const target = before.preview === 1 ? 3 : 1;
         await tap(t, p, `.card[data-key="${before.inputs[target - 1].key}"]`);
         await t.waitFor(async () => (await xmlState(t)).preview === target, "input " + target + " in preview");
     }},
    {path: "/controller", ready: p => p.$$eval(".card", c => c.length === 6),
     act: async (t, p) => {
         const before = await xmlState(t);
         await tap(t, p, "#cut");
         await t.waitFor(async () => (await xmlState(t)).active === before.preview, "Cut put the preview on air");
     }},
    {path: "/shortcuts", ready: p => p.$$eval(".shortcut", s => s.length === 1),
     act: async (t, p) => {
         const before = await xmlState(t);
         await tap(t, p, '.shortcut[data-id="take"]');
         await t.waitFor(async () => (await xmlState(t)).active === before.preview, "the shortcut's Cut");
     }},
    {path: "/titles", ready: p => p.$$eval('textarea[data-field="Name.Text"]', b => b.length === 1),
     act: async (t, p, n) => {
         const box = 'textarea[data-field="Name.Text"]';
         await tap(t, p, box);
         await p.evaluate(selector => document.querySelector(selector).select(), box);
         const name = ["Grace Hopper", "Ada King"][n];
         await p.keyboard.type(name);
         await p.keyboard.press("Enter");
         await t.waitFor(async () => {
             const title = (await xmlState(t)).inputs.find(input => input.title === "Lower Third");
             return title && Object.values(title.texts).includes(name);
         }, "the typed name in the XML state");
     }},
    {path: "/tally", ready: p => p.$$eval(".tally-choice a", a => a.length === 6),
     act: async (t, p, n) => {
         await tap(t, p, `.tally-choice a:nth-of-type(${n + 1})`);
         await t.waitFor(async () => {
             const light = await p.$eval("#tally", v => v.dataset.light).catch(() => null);
             return light !== null && light === lightOf(await xmlState(t), n + 1);
         }, "the tally of input " + (n + 1) + " as the XML state has it");
     }},
    {path: "/deck", ready: p => p.$$eval("#grid .btn", b => b.length > 6),
     act: async (t, p) => {
         const before = await xmlState(t);
         const target = before.preview === 3 ? 1 : 3;
         await tap(t, p, `#grid .btn:nth-child(${target})`);
         await t.waitFor(async () => (await xmlState(t)).preview === target, "the deck's PreviewInput " + target);
     }},
    {path: "/prompter", ready: p => p.$eval("#controls", c => !c.hidden),
     act: async (t, p) => {
         const before = (await json(t, "/prompter/state")).state.playing;
         await tap(t, p, "#play");
         await t.waitFor(async () => (await json(t, "/prompter/state")).state.playing !== before, "Play / Pause");
     }},
    {path: "/prompter/view", ready: p => p.$eval("#column", c => c.textContent.length > 0),
     act: async (t, p) => {
         const before = (await json(t, "/prompter/state")).state.playing;
         await tap(t, p, "#stage");
         await t.waitFor(() => p.$eval("#bar", b => !b.hidden), "the view's bar");
         await tap(t, p, "#playButton");
         await t.waitFor(async () => (await json(t, "/prompter/state")).state.playing !== before, "the view's Play");
     }},
    {path: "/rundown?controls=1", ready: p => p.$$eval(".row", r => r.length === 3),
     act: async (t, p, n) => {
         const want = [1, 3][n];
         await tap(t, p, "#go");
         await t.waitFor(async () => (await xmlState(t)).active === want, "GO put segment " + (n + 1) + " on air");
     }},
    {path: "/clock", ready: p => p.$eval("#clock", c => c.width > 0)},  // a display: nothing to tap
    {path: "/scoreboard", ready: p => p.$eval("#board", b => !b.hidden),
     act: async (t, p) => {
         const away = async () => (await json(t, "/api/kavren")).scoreboards[0].away.score;
         const before = await away();
         await tap(t, p, "#away .buttons button");
         await t.waitFor(async () => (await away()) === before + 1, "the Away score one up");
     }},
    {path: "/automation", ready: p => p.evaluate(() => document.getElementById("conn").textContent === "live" &&
                                                    document.querySelectorAll(".row").length >= 2 + 1 + 6 + 1),
     act: async (t, p) => {
         const active = async () => (await json(t, "/automation/status")).watchdog.active;
         const before = await active();
         await tap(t, p, "#wdToggle");
         await t.waitFor(async () => (await active()) !== before, "the Signal Monitor switched");
         // The card says what the status says; so do the macro's row and the ducking rule's.
         const s = await json(t, "/automation/status");
         const want = !s.watchdog.active ? "Off" : s.watchdog.problems > 0 ? s.watchdog.problems + " problem(s)"
                                                                           : "All signals OK";
         await t.waitFor(() => p.$eval("#wdStatus", (e, text) => e.textContent === text, want), "the card: " + want);
         const rows = await p.evaluate(() => ({
             macro: document.querySelector("#macroRows .row").textContent,
             duck: document.querySelector("#duckRows .row").textContent,
             duckStatus: document.getElementById("duckStatus").textContent,
         }));
         t.check(rows.macro.startsWith("Opening titles with a long name 1 steps \u00b7 "), "the macro row: " + rows.macro);
         t.check(rows.duck.startsWith("Music under the presenter's voice") && rows.duckStatus === "Off",
                 "the ducking card: " + JSON.stringify(rows));
     }},
];

async function phonePage(t, browser, [width, height], urlPath) {
    const page = await browser.newPage();
    const problems = [];
    page.on("console", message => {
        if (message.type() === "error")
            problems.push("console: " + message.text());
    });
    page.on("pageerror", error => problems.push("page error: " + error.message));
    page.on("response", response => {
        if (response.status() >= 400)
            problems.push(response.status() + " for " + new URL(response.url()).pathname);
    });
    page.on("dialog", dialog => dialog.dismiss());
    await page.setViewport({width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
    const response = await page.goto(new URL(urlPath, t.base).href, {waitUntil: "load"});
    t.check(response.status() === 200, urlPath + " answered " + response.status());
    return {page, problems};
}

// The page's viewport tag and the icon it names, fetched from outside.
async function checkHead(t, page, where) {
    const head = await page.evaluate(() => ({
        viewport: (document.querySelector('meta[name="viewport"]') || {}).content || "",
        icon: (document.querySelector('link[rel~="icon"]') || {}).href || "",
    }));
    t.check(/width=device-width/.test(head.viewport), where + ": no viewport tag for the device's width");
    t.check(head.icon.startsWith(t.base), where + ": no icon of the program's own: " + JSON.stringify(head.icon));
    const icon = await t.get(new URL(head.icon).pathname);
    t.check(icon.status === 200 && /^image\//.test(icon.headers.get("content-type") || ""),
            where + ": its icon " + head.icon + " answered " + icon.status + " " + icon.headers.get("content-type"));
}

module.exports = async function phonePages(t) {
    const failures = [];
    // What a browser asks for when a page names no icon.
    const ico = await t.get("/favicon.ico");
    if (ico.status !== 200 || ico.headers.get("content-type") !== "image/x-icon")
        failures.push("/favicon.ico answered " + ico.status + " " + ico.headers.get("content-type"));
    const browser = await t.launch();
    t.note("chromium " + await browser.version());
    for (let n = 0; n < kPhones.length; ++n) {
        const phone = kPhones[n];
        for (const entry of kPages) {
            const where = entry.path + " at " + phone.join("x");
            const {page, problems} = await phonePage(t, browser, phone, entry.path);
            try {
                await t.waitFor(() => entry.ready(page), where + ": the page ready", 15000);
                await checkHead(t, page, where);
                const faults = await page.evaluate(layoutFaults);
                await page.screenshot({path: path.join(t.out, "screens",
                                                       entry.path.replace(/\W+/g, "_") + "-" + phone.join("x") + ".png"),
                                       fullPage: true});
                t.check(faults.length === 0, where + ": beyond the screen: " + faults.join("; "));
                if (entry.act)
                    await entry.act(t, page, n);
                t.check(problems.length === 0, where + ": " + problems.join("; "));
                t.note(where + ": fits, no errors" + (entry.act ? ", its main control works" : ""));
            } catch (error) {
                failures.push(error.message);
                t.note("FAULT " + error.message);
            }
            await page.close();
        }
    }
    t.figures.pages = kPages.length * kPhones.length;
    t.check(failures.length === 0, failures.length + " faults:\n" + failures.join("\n"));
};
