// The web-controller pages in chromium, judged from outside the page: what
// a click changed is read back from the program's XML state (/api), not
// from the page. The show comes from tests/e2e/web_pages.js: 200 inputs,
// input 2 on air, input 3 (titled with markup) in preview, a title input,
// shortcuts. Screenshots of every page at phone and laptop size go to
// OUT/screens/.
"use strict";

const path = require("path");
const {kSizes, xmlState, openPage, screenshots, checkMarkupIsText} = require("./pages.js");

const kMarkup = "<img src=x onerror=alert(1)>";
const kPassword = "s3cret:pass";
const kRed = "rgb(229, 56, 59)";
const kGreen = "rgb(47, 191, 113)";

async function controller(t, browser, problems) {
    const show = await xmlState(t);
    t.check(show.inputs.length === 200, "the show has " + show.inputs.length + " inputs, not 200");
    const page = await openPage(t, browser, "/", problems);
    await page.evaluate(() => performance.setResourceTimingBufferSize(5000));
    await t.waitFor(() => page.$$eval(".card", cards => cards.length === 200), "200 input cards");
    await t.waitFor(() => page.$eval("body", body => body.dataset.connection === "ok"), "the connected state");

    // Titles and tally as the XML state has them.
    const cards = await page.$$eval(".card", cards => cards.map(card => ({
        key: card.dataset.key,
        number: card.querySelector(".number").textContent,
        title: card.querySelector(".title").textContent,
        program: card.classList.contains("program"),
        preview: card.classList.contains("preview"),
        border: getComputedStyle(card).borderTopColor,
    })));
    show.inputs.forEach((input, i) => {
        const card = cards[i];
        t.check(card.key === input.key && card.number === input.number && card.title === input.title,
                `card ${i + 1} shows ${JSON.stringify(card)} for ${JSON.stringify([input.key, input.number, input.title])}`);
        const number = Number(input.number);
        t.check(card.program === (number === show.active) && card.preview === (number === show.preview),
                `card ${number}: tally ${card.program}/${card.preview}, the show has ${show.active}/${show.preview}`);
    });
    t.check(cards[show.active - 1].border === kRed, "the programme card is " + cards[show.active - 1].border);
    t.check(cards[show.preview - 1].border === kGreen, "the preview card is " + cards[show.preview - 1].border);
    await checkMarkupIsText(t, page, "controller");
    await t.waitFor(() => page.$$eval(".card.has-thumb", cards => cards.length > 0), "a thumbnail", 15000);

    // Click an input, then Cut: the programme changes.
    await page.click('.card[data-key="' + show.inputs[0].key + '"]');
    await t.waitFor(async () => (await xmlState(t)).preview === 1, "input 1 in preview");
    await page.click("#cut");
    await t.waitFor(async () => (await xmlState(t)).active === 1, "input 1 on air after Cut");
    await t.waitFor(() => page.$eval('.card[data-key="' + show.inputs[0].key + '"]',
                                     card => card.classList.contains("program")), "the card of input 1 in red");
    t.note("controller: click and Cut put input 1 on air");

    // Fade to black and the master mute show what the show has.
    await page.click("#ftb");
    await t.waitFor(async () => (await xmlState(t)).fadeToBlack === "True", "fade to black on");
    await t.waitFor(() => page.$eval("#ftb", b => b.classList.contains("on")), "the FTB button lit");
    await page.click("#ftb");
    await t.waitFor(async () => (await xmlState(t)).fadeToBlack === "False", "fade to black off");
    await page.click("#overlay1");
    await t.waitFor(async () => /<overlay number="1">\d+<\/overlay>/.test((await xmlState(t)).xml), "overlay 1 on");
    await t.waitFor(() => page.$eval("#overlay1", b => b.classList.contains("on")), "the overlay 1 button lit");
    await page.click("#overlay1");

    // Two taps within one poll: each toggles what the button shows, at once,
    // so the second unmutes what the first muted.
    const masterMuted = async () => /<master [^>]*muted="(\w+)"/.exec((await xmlState(t)).xml)[1];
    t.check(await masterMuted() === "False", "the master is muted before the taps");
    let muteAnswers = 0;
    page.on("response", response => {
        if (/Function=MasterAudio(On|Off)/.test(response.url()))
            ++muteAnswers;
    });
    const shown = await page.evaluate(() => {
        const button = document.getElementById("mute");
        button.click();
        const first = button.textContent;
        button.click();
        return [first, button.textContent];
    });
    t.check(shown[0] === "Muted" && shown[1] === "Mute", "the button showed " + JSON.stringify(shown));
    await t.waitFor(() => muteAnswers === 2, "both taps answered");
    t.check(await masterMuted() === "False", "two taps left the master muted");
    await page.click("#mute");
    await t.waitFor(async () => (await masterMuted()) === "True", "a third tap mutes");
    await t.waitFor(() => page.$eval("#mute", b => b.textContent === "Muted" && b.classList.contains("on")),
                    "the button shows the master muted");
    await page.click("#mute");
    await t.waitFor(async () => (await masterMuted()) === "False", "a fourth tap unmutes");

    // A steady show re-renders nothing: the same card elements, no list
    // changes. The same quiet window gives the poll's cost, from the page's
    // performance timeline: script time per update, and the server's part of
    // each /statejson request (request sent to first byte of the answer).
    const quiet = await page.evaluate(async () => {
        const list = document.getElementById("inputs");
        const first = list.firstElementChild;
        let changes = 0;
        const observer = new MutationObserver(records => {
            for (const record of records)
                changes += record.addedNodes.length + record.removedNodes.length;
        });
        observer.observe(list, {childList: true, subtree: true, characterData: true});
        const from = performance.now();
        await new Promise(resolve => setTimeout(resolve, 3000));
        observer.disconnect();
        const inWindow = entry => entry.startTime >= from;
        return {
            changes,
            same: list.firstElementChild === first,
            updates: performance.getEntriesByName("kvn-update").filter(inWindow).map(e => e.duration),
            first: performance.getEntriesByName("kvn-update")[0].duration,
            server: performance.getEntriesByType("resource").filter(inWindow)
                .filter(entry => new URL(entry.name).pathname === "/statejson")
                .map(entry => entry.responseStart - entry.requestStart),
        };
    });
    t.check(quiet.updates.length >= 3, "fewer than three polls in 3 s: " + quiet.updates.length);
    t.check(quiet.same && quiet.changes === 0, "a steady show changed the list: " + JSON.stringify(quiet));
    const spread = values => {
        const sorted = [...values].sort((a, b) => a - b);
        const round = v => Math.round(v * 100) / 100;
        return {n: sorted.length, median: round(sorted[sorted.length >> 1]), max: round(sorted[sorted.length - 1])};
    };
    t.figures.pageFirstRenderMs = Math.round(quiet.first * 100) / 100;
    t.figures.pageUpdateMs = spread(quiet.updates);
    t.figures.statejsonServerMs = spread(quiet.server);

    await screenshots(t, page, "controller");
    return page;
}

async function tally(t, browser, problems) {
    // Input 5 is neither on air nor in preview.
    const page = await openPage(t, browser, "/tally?input=5", problems, kSizes[0]);
    await t.waitFor(() => page.$eval("#tally", v => v.dataset.light === "0"), "a dark tally for input 5");
    t.check(await page.$eval("#tally", v => getComputedStyle(v).backgroundColor) === "rgb(0, 0, 0)",
            "the tally of an input off air is not black");
    const cut = await t.get("/api/?Function=Cut&Input=5");
    t.check(cut.status === 200, "Cut answered " + cut.status + " " + cut.text);
    const afterCut = Date.now();
    await t.waitFor(() => page.$eval("#tally", v => getComputedStyle(v).backgroundColor === "rgb(229, 56, 59)"),
                    "the tally in red", 5000, 10);
    const latency = Date.now() - afterCut;
    t.figures.tallyRedAfterCutMs = latency;
    t.check(latency <= 1000, "the tally turned red " + latency + " ms after the Cut (polls every 250 ms)");
    await screenshots(t, page, "tally");

    await page.goto(new URL("/tally?input=999", t.base).href);
    await t.waitFor(() => page.$eval("#tally", v => v.classList.contains("missing")), "the missing-input screen");
    t.check((await page.$eval("#tally-name", n => n.textContent)) === "Input 999 is not in the show",
            "the tally of a missing input says " + await page.$eval("#tally-name", n => n.textContent));
    await page.goto(new URL("/tally?input=3", t.base).href);
    await t.waitFor(() => page.$eval("#tally-name", n => n.textContent.length > 0 && n.textContent !== "Connecting…"),
                    "the title of input 3");
    await checkMarkupIsText(t, page, "tally");
    await page.goto(new URL("/tally", t.base).href);
    await t.waitFor(() => page.$$eval(".tally-choice a", links => links.length === 200), "the input chooser");
    await checkMarkupIsText(t, page, "tally chooser");
    await page.close();
}

async function titles(t, browser, problems) {
    const page = await openPage(t, browser, "/titles", problems);
    const box = 'textarea[data-field="Name.Text"]';
    await t.waitFor(() => page.$eval(box, b => b.value === "Ada Lovelace"), "the Name field");
    t.check(await page.$eval('textarea[data-field="Role.Text"]', b => b.value) === kMarkup,
            "the Role field does not hold the markup as text");
    t.check(await page.$$eval("img", images => images.filter(i => i.getAttribute("src") === "x").length) === 0,
            "titles: markup became an element");
    await screenshots(t, page, "titles");
    await page.focus(box);
    await page.evaluate(selector => { document.querySelector(selector).select(); }, box);
    await page.keyboard.type("Grace Hopper");
    await page.keyboard.press("Enter");
    await t.waitFor(async () => {
        const title = (await xmlState(t)).inputs.find(input => input.title === "Lower Third");
        return title && Object.values(title.texts).includes("Grace Hopper");
    }, "the edited text in the XML state");
    await t.waitFor(() => page.$eval(box, b => !b.parentElement.classList.contains("dirty")), "the field sent");
    t.note("titles: the edit reached the XML state");
    await page.close();
}

async function shortcuts(t, browser, problems) {
    const page = await openPage(t, browser, "/shortcuts", problems);
    await t.waitFor(() => page.$$eval(".shortcut", b => b.length === 2), "the two web shortcuts");
    const names = await page.$$eval(".shortcut .name", n => n.map(x => x.textContent));
    t.check(names[0] === "Take" && names[1] === kMarkup, "the shortcuts are " + JSON.stringify(names));
    await checkMarkupIsText(t, page, "shortcuts");
    await screenshots(t, page, "shortcuts");
    // "Take" cuts: preview and programme swap.
    const before = await xmlState(t);
    await page.click('.shortcut[data-id="take"]');
    await t.waitFor(async () => {
        const after = await xmlState(t);
        return after.active === before.preview && after.preview === before.active;
    }, "the shortcut's Cut in the XML state");
    // The markup-titled shortcut previews input 1.
    await page.click('.shortcut[data-id="cam1"]');
    await t.waitFor(async () => (await xmlState(t)).preview === 1, "the shortcut's PreviewInput");
    await page.close();
}

async function reconnects(t, controllerPage) {
    const page = controllerPage;
    await page.setViewport({width: kSizes[0][0], height: kSizes[0][1]});
    t.request({settings: {web: {enabled: false}}});
    await t.waitFor(() => page.$eval("body", b => b.dataset.connection === "lost"), "the lost state", 15000);
    t.check(await page.$eval("#banner", b => !b.hidden && b.textContent.includes("Connection lost")),
            "no connection-lost banner");
    await page.screenshot({path: path.join(t.out, "screens", "controller-connection-lost-390x844.png")});
    t.request({settings: {web: {enabled: true}}});
    await t.waitFor(() => page.$eval("body", b => b.dataset.connection === "ok"), "the reconnection", 15000);
    t.check(await page.$eval("#banner", b => b.hidden), "the banner stays after reconnecting");
    t.note("controller: lost the server, said so, reconnected");
}

async function login(t, browser) {
    t.request({settings: {web: {password: kPassword, allowLocal: false, allowWithoutLogin: ["Tally"]}}});
    await t.waitFor(async () => (await t.get("/titlesjson")).status === 401, "the login to take effect");
    const needLogin = ["/", "/index.html", "/controller", "/titles", "/shortcuts", "/titlesjson", "/shortcutsjson",
                       "/api", "/snapshot.jpg?source=1", "/api/?Function=Cut"];
    const open = ["/tally", "/tally.html", "/statejson", "/tallyupdate", "/kavren.css", "/tally.js", "/kavren.js"];
    for (const urlPath of needLogin) {
        const reply = await t.get(urlPath);
        t.check(reply.status === 401 && reply.headers.get("www-authenticate") === "Basic realm=\"Kavren\"",
                urlPath + " without login answered " + reply.status);
        const logged = await t.get(urlPath, {auth: "admin:" + kPassword});
        t.check(logged.status === 200, urlPath + " with the login answered " + logged.status);
    }
    for (const urlPath of open) {
        const reply = await t.get(urlPath);
        t.check(reply.status === 200, urlPath + " should open without login, answered " + reply.status);
    }

    // In the browser: the controller asks for the login, the tally light works without.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    // Headless chromium has no login prompt: it ends a challenged navigation
    // with ERR_INVALID_AUTH_CREDENTIALS.
    const refused = await page.goto(new URL("/controller", t.base).href).then(
        response => "status " + response.status(), error => error.message);
    t.check(/^status 401$|ERR_INVALID_AUTH_CREDENTIALS/.test(refused), "the controller without login: " + refused);
    const tallyPage = await page.goto(new URL("/tally?input=2", t.base).href);
    t.check(tallyPage.status() === 200, "the tally page without login answered " + tallyPage.status());
    await t.waitFor(() => page.$eval("#tally", v => v.dataset.light === "1" || v.dataset.light === "2" ||
                                                    v.dataset.light === "0"), "the tally light without login");
    await page.authenticate({username: "admin", password: kPassword});
    const allowed = await page.goto(new URL("/controller", t.base).href);
    t.check(allowed.status() === 200, "the controller with the login answered " + allowed.status());
    await t.waitFor(() => page.$$eval(".card", cards => cards.length === 200), "the cards after the login");
    await context.close();
    t.note("login: pages and data need it, the tally page and its data do not");
}

module.exports = async function webPages(t) {
    const browser = await t.launch();
    t.note("chromium " + await browser.version());
    const problems = [];
    const controllerPage = await controller(t, browser, problems);
    await tally(t, browser, problems);
    await titles(t, browser, problems);
    await shortcuts(t, browser, problems);
    t.check(problems.length === 0, "problems in the pages: " + problems.join("; "));
    await reconnects(t, controllerPage);
    await login(t, browser);
};
