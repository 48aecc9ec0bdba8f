// Chromium as a guest of the call page (call_page.js): the guest link
// (browser/link.json), a name typed and Join clicked, Chromium's fake
// camera (a Y4M of four colour bars) and microphone (a 1 kHz WAV) sent to
// the program, which judges the input's picture (request {joined}); the
// page's received tracks; then the tab closes and the program sees the
// call hung up (request {closing}, sent just before).
"use strict";

const fs = require("fs");
const path = require("path");

function readJson(file) {
    try {
        return JSON.parse(fs.readFileSync(file, "utf8"));
    } catch (error) {
        return null;
    }
}

module.exports = async function (t) {
    const work = path.dirname(t.out);
    const browser = await t.launch([
        "--use-fake-ui-for-media-stream",
        "--use-fake-device-for-media-stream",
        "--use-file-for-fake-video-capture=" + path.join(work, "bars.y4m"),
        "--use-file-for-fake-audio-capture=" + path.join(work, "tone.wav"),
        "--ignore-certificate-errors",
        "--allow-loopback-in-peer-connection",
        "--disable-features=WebRtcHideLocalIpsWithMdns",
    ]);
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
    t.request({closing: true});
    await page.close({runBeforeUnload: true});
    await t.waitFor(() => readJson(path.join(t.out, "closed.json")), "the program to see the hang-up", 30000);
};
