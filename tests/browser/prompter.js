// The Teleprompter over the real web server, judged from outside the
// pages: the route's /state (the default script, the countdown and the
// scroll speed on the clock of this process), the phone remote's Play, the
// browser view's screenshots (read by prompter.check.sh), its notice after
// failed polls, markup in a script line, the route's refusals and login,
// and a scroll to the end. The program's script (tests/e2e/prompter.js)
// adds the input, changes settings, and saves the show and plays when asked.
"use strict";

const path = require("path");
const {openPage} = require("./pages.js");

const kMarkup = "<img src=x onerror=alert(1)>";
const kPassword = "prompt-pass";

async function state(t, query = "", auth) {
    const reply = await t.get("/prompter/state" + query, {auth});
    t.check(reply.status === 200, "/prompter/state answered " + reply.status);
    return JSON.parse(reply.text).state;
}

async function post(t, fn, value) {
    const query = new URLSearchParams({fn});
    if (value !== undefined)
        query.set("value", value);
    const response = await fetch(new URL("/prompter/action?" + query.toString(), t.base),
                                 {method: "POST", signal: AbortSignal.timeout(10000)});
    const answer = JSON.parse(await response.text());
    t.check(answer.ok, fn + " " + value + " failed: " + answer.error);
    return answer.state;
}

// The position now, and when it was read (the middle of the request).
async function timedPos(t) {
    const before = Date.now();
    const s = await state(t);
    return {pos: s.pos, at: (before + Date.now()) / 2, state: s};
}

module.exports = async function prompter(t) {
    t.request({add: true});
    // The input's parameters are filled in on the program's next turn after
    // it is made, and its script file is read beside the GUI thread: until
    // then the input holds its empty script's one section. The browser may
    // start while the program's script still works on an input of its own:
    // this one is known by its title.
    const full = await t.waitFor(async () => {
        const s = await state(t, "?full=1");
        return s && s.title === "Remote prompter" && s.paras && s.sections.length > 1 ? s : null;
    }, "a Teleprompter input with its script", 30000);
    t.check(JSON.stringify(full.sections.map(s => s.name)) === '["Welcome","Headlines","Speed","Close"]',
            "the sections are " + JSON.stringify(full.sections));
    t.check(full.paras[1].t.startsWith("Good evening and welcome"), "the default script: " + full.paras[1].t);
    t.note("a new input carries the default script with 4 sections");

    // The remote's Play starts the countdown.
    const browser = await t.launch();
    const problems = [];
    const remote = await openPage(t, browser, "/prompter", problems, [390, 844]);
    t.check(await remote.title() === "Teleprompter - Kavren", "the remote's title is " + await remote.title());
    await t.waitFor(() => remote.$eval("#connText", c => c.textContent === "Online"), "the remote online");
    await t.waitFor(() => remote.$eval("#controls", c => !c.hidden), "the remote's controls");
    await remote.click("#play");
    const counting = await t.waitFor(async () => {
        const s = await state(t);
        return s.playing ? s : null;
    }, "playing after the remote's Play");
    t.check(counting.countdown > 0 && counting.countdown <= 3000 && counting.pos === 0,
            "the countdown after Play: " + JSON.stringify([counting.countdown, counting.pos]));
    const countdowns = [counting.countdown];
    await t.waitFor(async () => {
        const s = await state(t);
        countdowns.push(s.countdown);
        return s.countdown === 0;
    }, "the countdown to end", 6000, 300);
    t.check(countdowns.every((c, i) => i === 0 || c <= countdowns[i - 1]), "the countdown ran " + countdowns);
    t.note("countdown " + countdowns.map(Math.round).join(" → "));

    // One line a second at 60 lines a minute.
    const a = await timedPos(t);
    await t.sleep(2000);
    const b = await timedPos(t);
    const rate = (b.pos - a.pos) / ((b.at - a.at) / 1000);
    t.figures.linesPerSecond = rate;
    t.check(Math.abs(rate - 1) < 0.15, "the scroll moved " + (b.pos - a.pos) + " lines in " + (b.at - a.at) + " ms");
    t.note("scrolled " + rate.toFixed(3) + " lines a second");

    t.check((await post(t, "Speed", "=-30")).speed === -30, "the speed after =-30");
    const c = await timedPos(t);
    await t.sleep(1000);
    const d = await timedPos(t);
    t.check(d.pos < c.pos, "speed -30 scrolled from " + c.pos + " to " + d.pos);
    await post(t, "Pause");
    t.check((await post(t, "Speed", "+1000")).speed === 600, "+1000 from -30 does not give 600");
    const close = await post(t, "GoToSection", "clo");
    t.check(close.sectionName === "Close" && close.pos === full.sections[3].line,
            "GoToSection clo landed on " + JSON.stringify([close.sectionName, close.pos]));
    t.note("speed -30 scrolled back, +1000 gave 600, \"clo\" went to Close");

    // The browser view of a paused script, plain and mirrored.
    await post(t, "Speed", "=60");
    await post(t, "SetText", "first line to read\\nsecond line\\n" + kMarkup);
    await post(t, "Top");
    const viewPath = "/prompter/view?input=" + encodeURIComponent(full.key);
    const view = await openPage(t, browser, viewPath, problems, [1280, 720]);
    t.check(await view.title() === "Prompter - Kavren", "the view's title is " + await view.title());
    await t.waitFor(() => view.evaluate(() => document.body.innerText.includes("second line")), "the view's script");
    const injected = await view.$$eval("img", images => images.filter(i => i.getAttribute("src") === "x").length);
    t.check(injected === 0, "the markup line became an element");
    t.check(await view.evaluate(markup => document.body.innerText.includes(markup), kMarkup),
            "the markup line is not shown as text");
    await t.sleep(800);  // fonts and the smoothing settle
    await view.screenshot({path: path.join(t.out, "screens", "view.png")});
    const mirrored = await openPage(t, browser, viewPath + "&mirror=hv", problems, [1280, 720]);
    await t.waitFor(() => mirrored.evaluate(() => document.body.innerText.includes("second line")),
                    "the mirrored view's script");
    await t.sleep(800);
    await mirrored.screenshot({path: path.join(t.out, "screens", "view-hv.png")});
    await mirrored.close();
    t.note("the view drew the script plain and mirrored");

    // Four failed polls show the notice (the console errors of the refused
    // polls are this step's own, not the page's problems).
    const before = problems.length;
    await view.setRequestInterception(true);
    view.on("request", request => {
        if (request.url().includes("/prompter/state"))
            request.abort();
        else
            request.continue();
    });
    await t.waitFor(() => view.$eval("#notice", n => !n.hidden && n.textContent === "No connection to Kavren"),
                    "the notice after failed polls", 10000);
    await view.close();
    problems.splice(before);
    t.note("failed polls show the notice");

    // The route's refusals, and its login.
    const get = await t.get("/prompter/action?fn=Play");
    t.check(get.status === 405 && JSON.parse(get.text).error === "Use POST", "GET /prompter/action: " + get.status);
    t.check((await state(t)).playing === false, "a GET of the action started the scroll");
    const deeper = await t.get("/prompter/view/x");
    t.check(deeper.status === 404 && deeper.text === "Not found", "/prompter/view/x answered " + deeper.status);
    const zero = await fetch(new URL("/prompter/action?fn=Load&value=%2Fdev%2Fzero", t.base), {method: "POST"});
    t.check(zero.status === 400 && JSON.parse(await zero.text()).error === "Unable to open /dev/zero",
            "Load /dev/zero answered " + zero.status);
    t.request({settings: {web: {password: kPassword, allowLocal: false}}});
    await t.waitFor(async () => (await t.get("/prompter/state")).status === 401, "the login to take effect");
    for (const urlPath of ["/prompter", "/prompter/view", "/prompter/state"])
        t.check((await t.get(urlPath)).status === 401, urlPath + " without login");
    const withLogin = await state(t, "", "admin:" + kPassword);
    t.check(withLogin.key === full.key, "the state with the login: " + withLogin.key + " for " + full.key);
    t.request({settings: {web: {password: "", allowLocal: true}}});
    await t.waitFor(async () => (await t.get("/prompter/state")).status === 200, "the login to be lifted");
    t.note("GET action 405, view/x 404, /dev/zero refused, login kept");

    // A scroll to the end, in a saved show.
    await post(t, "SetText", full.paras.filter(p => p.k !== 3).map(p => (p.k === 1 ? "# " : "") + p.t).join("\\n"));
    await post(t, "Speed", "=600");
    await post(t, "GoToSection", "Close");
    const start = await state(t);
    t.check(start.pos < start.max, "the scroll is at the end before it started");
    t.request({saveAndPlay: true});
    const end = await t.waitFor(async () => {
        const s = await state(t);
        return !s.playing && s.pos === s.max ? s : null;
    }, "the pause at the end", 20000);
    t.check(end.pos === end.max, "paused at " + end.pos + " of " + end.max);
    t.check(problems.length === 0, "page problems: " + problems.join("; "));
    await remote.close();
    t.note("paused at the end, line " + end.max);
};
