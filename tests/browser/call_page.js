// Chromium as a guest of the call page (call_page.js): the guest link
// (browser/link.json), a name typed and Join clicked, Chromium's fake
// camera (a Y4M of four colour bars) and microphone (a 1 kHz WAV) sent to
// the program, which judges the input's picture (request {joined}); the
// page's received tracks and what the page's getStats() says of the return
// video over the lossy link (nackCount growing, framesDecoded rising);
// then the tab closes and the program sees the call hung up (request
// {closing}, sent just before).
"use strict";

const path = require("path");
const {readJson, launchGuest} = require("./pages.js");

module.exports = async function (t) {
    const browser = await launchGuest(t);
    const link = (await t.waitFor(() => readJson(path.join(t.out, "link.json")), "the guest link", 30000)).link;
    t.note("guest link " + link);
    const page = await browser.newPage();
    page.on("console", message => t.note("page: " + message.text()));
    await page.goto(link);
    // The link's password fills the hidden field; the guest gives a name.
    const password = await page.$eval("#password", input => [input.value, input.hidden]);
    if (password[0] !== "s3cret" || password[1] !== true)
        throw new Error("the link's password: " + JSON.stringify(password));
    await page.type("#name", "Bea");
    await page.click("#join-button");
    await t.waitFor(() => page.$eval("#status", s => s.textContent === "Connected"), "the page connected", 30000, 100);
    t.request({joined: true});
    await t.waitFor(() => readJson(path.join(t.out, "judged.json")), "the program's judgement", 60000);
    const received = await page.evaluate(() => {
        const stream = document.getElementById("return").srcObject;
        return stream ? stream.getTracks().map(track => track.kind + ":" + track.readyState).sort() : [];
    });
    t.figures.received = received;
    const returnVideo = () => page.evaluate(async () => {
        let video = null;
        (await call.pc.getStats()).forEach(r => {
            if (r.type === "inbound-rtp" && r.kind === "video")
                video = {nackCount: r.nackCount || 0, framesDecoded: r.framesDecoded || 0, frameWidth: r.frameWidth || 0};
        });
        return video;
    });
    const first = await t.waitFor(returnVideo, "the return video's statistics", 20000, 200);
    const later = await t.waitFor(async () => {
        const now = await returnVideo();
        return now.nackCount > first.nackCount && now.framesDecoded >= first.framesDecoded + 30 ? now : null;
    }, "NACKs and decoded frames growing: " + JSON.stringify(first), 30000, 200);
    t.figures.returnVideo = [first, later];
    t.request({closing: true});
    await page.close({runBeforeUnload: true});
    await t.waitFor(() => readJson(path.join(t.out, "closed.json")), "the program to see the hang-up", 30000);
};
