// Chromium as a guest who leaves (call_leave.js): the guest link
// (browser/link.json) and the input's key (browser/input.json); Join
// pressed twice while the first join runs, the join form hidden during
// the call and the page's icon served; Leave, after which the program's
// XML state (/api, read from here) shows the input idle with its
// OnCallDisconnected trigger run (its volume 50: a gain of 6.25 %) within
// a second, and the input's meter at exactly 0 within two seconds, never
// below −100 dBFS on the way; the page's camera and the return tracks
// ended. Then a second join that the host ends from the Call Manager
// (request {ending}): the page says so, its tracks end and Leave is gone.
// No console error, no failed request.
"use strict";

const fs = require("fs");
const path = require("path");
const {xmlState, openPage, readJson, launchGuest} = require("./pages.js");

module.exports = async function (t) {
    const browser = await launchGuest(t);
    const link = (await t.waitFor(() => readJson(path.join(t.out, "link.json")), "the guest link", 30000)).link;
    const key = readJson(path.join(t.out, "input.json")).key;
    const problems = [];
    const page = await openPage(t, browser, link, problems);
    page.on("console", message => t.note("page: " + message.text()));
    page.on("requestfailed", r => problems.push("failed: " + r.url() + " " + (r.failure() || {}).errorText));

    // The program's view of the input, from its XML state.
    const inputState = async () => {
        const input = (await xmlState(t)).inputs.find(i => i.key === key);
        t.check(input, "the input in the XML state");
        return input;
    };
    const style = (selector, property) =>
        page.$eval(selector, (e, p) => getComputedStyle(e)[p], property);
    const connected = () => t.waitFor(() => page.$eval("#status", s => s.textContent === "Connected"),
                                      "the page connected", 30000, 100);
    // Every track the page holds now (its camera and microphone, the return video and sound).
    const keepTracks = () => page.evaluate(() => {
        window.heldTracks = [els.selfVideo, els.returnVideo].flatMap(v => v.srcObject ? v.srcObject.getTracks() : []);
        return window.heldTracks.length;
    });
    const trackStates = () => page.evaluate(() => window.heldTracks.map(track => track.kind + ":" + track.readyState));

    // Join twice: the second press while the first join runs does nothing.
    await page.type("#name", "Bea");
    await page.click("#join-button");
    t.figures.joinDisabled = await page.$eval("#join-button", b => b.disabled);
    await page.evaluate(() => els.join.requestSubmit());
    await connected();
    t.figures.formDuringCall = await style("#join", "display");
    const icon = await page.evaluate(async () => {
        const response = await fetch("/favicon.ico");
        return [response.status, response.headers.get("content-type"), (await response.arrayBuffer()).byteLength];
    });
    t.figures.icon = icon;
    t.check(icon[2] === fs.statSync(path.join(__dirname, "../../resources/web/favicon.ico")).size,
            "the program's icon: " + JSON.stringify(icon));
    t.request({joined: true});
    await t.waitFor(() => readJson(path.join(t.out, "judged.json")), "the program's judgement", 60000);
    await t.waitFor(async () => Number((await inputState()).meterF1) > 0.001, "the guest's tone on the meter", 10000, 100);
    t.figures.tracksInCall = await keepTracks();

    // Leave: idle with the trigger run within a second, the meter at 0 within two.
    const left = Date.now();
    await page.click("#hangup");
    let seen = null;
    const idle = await t.waitFor(async () => {
        seen = await inputState();
        return seen.title === "Kavren Call" && Number(seen.volume) === 6.25 ? seen : null;
    }, "the input idle with OnCallDisconnected run", 5000, 20).catch(error => {
        throw new Error(error.message + ": " + JSON.stringify(seen));
    });
    t.figures.idleAfterMs = Date.now() - left;
    t.figures.idleState = idle;
    const levels = [];
    await t.waitFor(async () => {
        const now = await inputState();
        levels.push(now.meterF1, now.meterF2);
        return now.meterF1 === "0" && now.meterF2 === "0";
    }, "the meter at 0", 5000, 50);
    t.figures.meterZeroAfterMs = Date.now() - left;
    t.figures.faintLevels = levels.filter(v => Number(v) > 0 && Number(v) < 1e-5);
    t.figures.afterLeave = {status: await page.$eval("#status", s => s.textContent),
                            tracks: await trackStates(), form: await style("#join", "display")};
    t.request({left: true});
    await t.waitFor(() => readJson(path.join(t.out, "idle.json")), "the program's judgement of the idle input", 30000);

    // Joined again, then ended by the host.
    await page.click("#join-button");
    await connected();
    await keepTracks();
    t.request({ending: true});
    await t.waitFor(() => page.$eval("#status", s => s.textContent === "The host ended the call"),
                    "the host's end on the page", 20000, 100);
    t.figures.afterHostEnded = {tracks: await trackStates(),
                                leaveShown: await page.$eval("#hangup", e => e.getClientRects().length > 0),
                                form: await style("#join", "display")};
    t.figures.problems = problems;
};
