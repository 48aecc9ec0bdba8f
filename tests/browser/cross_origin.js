// A page of another site in the operator's browser (the driver's own
// server, another origin than the program's) tries to rename input 1
// through the program's web API in every way a page can: a CORS fetch, a
// no-cors fetch, a form POST and an image. The name stays; once the web
// settings allow that origin, the same fetch renames it and may read the
// answer. The program's own controller page still works at phone size:
// a card click and Cut put input 2 on air.
"use strict";

const {openPage, xmlState} = require("./pages.js");

async function nameOf(t, number) {
    const state = await xmlState(t);
    return state.inputs[number - 1].title;
}

module.exports = async function crossOrigin(t) {
    const browser = await t.launch();
    const problems = [];
    const api = new URL("/api?Function=SetInputName&Input=1&Value=renamed", t.base).href;
    const stateJson = new URL("/statejson", t.base).href;

    const foreign = await browser.newPage();
    await foreign.goto(t.self);
    const tries = await foreign.evaluate(async (api, stateJson) => {
        const outcome = async run => {
            try {
                const response = await run();
                return response.type === "opaque" ? "opaque" : String(response.status);
            } catch (error) {
                return "blocked";
            }
        };
        const image = () => new Promise(resolve => {
            const img = new Image();
            img.onload = () => resolve("loaded");
            img.onerror = () => resolve("error");
            img.src = api + "&via=image";
        });
        return {
            cors: await outcome(() => fetch(api + "&via=cors")),
            noCors: await outcome(() => fetch(api + "&via=nocors", {mode: "no-cors"})),
            post: await outcome(() => fetch(api.split("?")[0], {method: "POST", mode: "no-cors",
                                                              body: new URLSearchParams(api.split("?")[1])})),
            image: await image(),
            read: await outcome(() => fetch(stateJson)),
        };
    }, api, stateJson);
    t.note("from another site: " + JSON.stringify(tries));
    t.figures.tries = tries;
    t.check(tries.cors === "blocked" && tries.read === "blocked", "another site read an answer: " + JSON.stringify(tries));
    t.check(await nameOf(t, 1) === "Studio", "the name after another site's tries is " + await nameOf(t, 1));

    // Allowed by the web settings, the same page renames it and reads the answer.
    t.request({allowedOrigins: [t.self.replace(/\/$/, "")]});
    await t.waitFor(async () => (await foreign.evaluate(async api => {
        const response = await fetch(api + "&via=allowed");
        return response.status + " " + await response.text();
    }, api)) === "200 Function completed successfully.", "the allowed site's call", 15000);
    t.check(await nameOf(t, 1) === "renamed", "the allowed site renamed input 1");
    t.request({allowedOrigins: []});

    // The program's own page, at phone size.
    const page = await openPage(t, browser, "/controller", problems, [390, 844]);
    await t.waitFor(() => page.$$eval(".card", cards => cards.length === 2), "the two cards");
    const second = (await xmlState(t)).inputs[1].key;
    await page.click('.card[data-key="' + second + '"]');
    await t.waitFor(async () => (await xmlState(t)).preview === 2, "input 2 in preview");
    await page.click("#cut");
    await t.waitFor(async () => (await xmlState(t)).active === 2, "input 2 on air after Cut");
    t.check(problems.length === 0, problems.join("; "));
    t.note("the controller page cut at 390 px");
};
