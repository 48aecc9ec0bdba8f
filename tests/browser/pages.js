// What the browser scenarios share: the XML state document as the judge of
// what a page changed, pages that record console errors, page errors and
// dialogs, screenshots at phone and laptop size, the program's answers in
// files, and Chromium as a call guest.
"use strict";

const fs = require("fs");
const path = require("path");

const kSizes = [[390, 844], [1366, 768]];

function decode(text) {
    return text.replace(/&(lt|gt|quot|apos|amp|#(\d+));/g, (all, name, code) =>
        code ? String.fromCodePoint(Number(code)) : {lt: "<", gt: ">", quot: "\"", apos: "'", amp: "&"}[name]);
}

function attributes(text) {
    const found = {};
    for (const [, name, value] of text.matchAll(/([\w:-]+)="([^"]*)"/g))
        found[name] = decode(value);
    return found;
}

// The facts the scenario judges, from the XML state document.
async function xmlState(t, auth) {
    const reply = await t.get("/api", {auth});
    t.check(reply.status === 200, "/api answered " + reply.status);
    const xml = reply.text;
    const leaf = name => {
        const match = new RegExp("<" + name + ">([^<]*)</" + name + ">").exec(xml);
        return match ? decode(match[1]) : null;
    };
    const inputs = [];
    for (const [, head, body] of xml.matchAll(/<input ([^>]*?)(?:\/>|>([\s\S]*?)<\/input>)/g)) {
        const input = attributes(head);
        input.texts = {};
        for (const [, textHead, value] of (body || "").matchAll(/<text ([^>]*)>([^<]*)<\/text>/g))
            input.texts[attributes(textHead).name] = decode(value);
        inputs.push(input);
    }
    return {xml, active: Number(leaf("active")), preview: Number(leaf("preview")),
            fadeToBlack: leaf("fadeToBlack"), inputs};
}

async function screenshots(t, page, name) {
    for (const [width, height] of kSizes) {
        await page.setViewport({width, height});
        await t.sleep(300);
        await page.screenshot({path: path.join(t.out, "screens", `${name}-${width}x${height}.png`)});
    }
}

// A page that records console errors, page errors and dialogs (an alert
// would mean that markup ran).
async function openPage(t, browser, urlPath, problems, size = kSizes[1]) {
    const page = await browser.newPage();
    page.on("console", message => {
        if (message.type() === "error")
            problems.push(urlPath + ": console: " + message.text());
    });
    page.on("pageerror", error => problems.push(urlPath + ": page error: " + error.message));
    page.on("dialog", async dialog => {
        problems.push(urlPath + ": a dialog opened: " + dialog.message());
        await dialog.dismiss();
    });
    await page.setViewport({width: size[0], height: size[1]});
    const response = await page.goto(new URL(urlPath, t.base).href, {waitUntil: "load"});
    t.check(response.status() === 200, urlPath + " answered " + response.status());
    return page;
}

async function checkMarkupIsText(t, page, where) {
    const injected = await page.$$eval("img", images => images.filter(i => i.getAttribute("src") === "x").length);
    t.check(injected === 0, where + ": the markup title became an element");
    const text = await page.evaluate(() => document.body.innerText);
    t.check(text.includes("<img src=x onerror=alert(1)>"), where + ": the markup title is not shown as text");
}

// A JSON file the program's script writes, or null while it is not there.
function readJson(file) {
    try {
        return JSON.parse(fs.readFileSync(file, "utf8"));
    } catch (error) {
        return null;
    }
}

// Chromium as a call guest: its fake camera and microphone play the
// set-up's bars.y4m and tone.wav from the work folder, and it accepts the
// call server's own certificate.
function launchGuest(t) {
    const work = path.dirname(t.out);
    return t.launch([
        "--use-fake-ui-for-media-stream",
        "--use-fake-device-for-media-stream",
        "--use-file-for-fake-video-capture=" + path.join(work, "bars.y4m"),
        "--use-file-for-fake-audio-capture=" + path.join(work, "tone.wav"),
        "--ignore-certificate-errors",
        "--allow-loopback-in-peer-connection",
        "--disable-features=WebRtcHideLocalIpsWithMdns",
    ]);
}

module.exports = {kSizes, xmlState, openPage, screenshots, checkMarkupIsText, readJson, launchGuest};
