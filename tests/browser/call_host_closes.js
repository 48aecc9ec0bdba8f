// Chromium as a guest whose input the host closes (call_host_closes.js):
// joined on the guest link (browser/link.json), it asks the program to
// close the input (request {joined}) and waits for the page to say the
// call ended; what the page showed on the way (its status and error
// lines), its tracks and the join form are the figures.
"use strict";

const path = require("path");
const {openPage, readJson, launchGuest} = require("./pages.js");

module.exports = async function (t) {
    const browser = await launchGuest(t);
    const link = (await t.waitFor(() => readJson(path.join(t.out, "link.json")), "the guest link", 30000)).link;
    const problems = [];
    const page = await openPage(t, browser, link, problems);
    page.on("console", message => t.note("page: " + message.text()));
    // Every text the status and error lines show, in order.
    await page.evaluate(() => {
        window.shownTexts = [];
        const watch = element => new MutationObserver(() => window.shownTexts.push(element.textContent))
            .observe(element, {childList: true, characterData: true, subtree: true});
        watch(els.status);
        watch(els.error);
    });

    await page.type("#name", "Bea");
    await page.click("#join-button");
    await t.waitFor(() => page.$eval("#status", s => s.textContent === "Connected"), "the page connected", 30000, 100);
    await page.evaluate(() => {
        window.heldTracks = [els.selfVideo, els.returnVideo].flatMap(v => v.srcObject ? v.srcObject.getTracks() : []);
    });
    t.request({joined: true});
    await t.waitFor(() => page.$eval("#status", s => s.textContent === "The host ended the call"),
                    "the end of the call on the page", 30000, 100);
    t.figures.afterClose = await page.evaluate(() => ({
        status: els.status.textContent,
        error: els.error.textContent,
        form: getComputedStyle(els.join).display,
        tracks: window.heldTracks.map(track => track.kind + ":" + track.readyState),
    }));
    t.figures.statuses = await page.evaluate(() => window.shownTexts);
    t.figures.problems = problems;
};
