// Chromium's side of rtc_channels.js: two data channels offered to the
// program's "rtc.echo" hook ("kavr", and "second" with protocol "p"), the
// offer as request 1, the answer read from answer.json. "Grüße 1" and
// 100,000 random bytes on "kavr", 1,000 small texts on "second" must come
// back equal and in order; chromium must read the program's
// a=max-message-size (200000 here; it refuses to send a byte more); closing "second"
// must reach "closed". The program's stats come back as stats.json
// (request 2).
"use strict";

const fs = require("fs");
const path = require("path");

const SWITCHES = ["--allow-loopback-in-peer-connection", "--disable-features=WebRtcHideLocalIpsWithMdns"];

function readJson(file) {
    try {
        return JSON.parse(fs.readFileSync(file, "utf8"));
    } catch (error) {
        return null;
    }
}

module.exports = async function (t) {
    const browser = await t.launch(SWITCHES);
    const page = await browser.newPage();
    page.on("console", message => t.note("page: " + message.text()));
    await page.goto(new URL("/tallyupdate", t.base).href);
    const offer = await page.evaluate(async () => {
        const pc = new RTCPeerConnection();
        window.pc = pc;
        window.heard = {kavr: [], second: []};
        window.channels = {kavr: pc.createDataChannel("kavr"), second: pc.createDataChannel("second", {protocol: "p"})};
        for (const [name, channel] of Object.entries(window.channels)) {
            channel.binaryType = "arraybuffer";
            channel.onmessage = event => window.heard[name].push(event.data);
        }
        await pc.setLocalDescription(await pc.createOffer());
        await new Promise(resolve => {
            if (pc.iceGatheringState === "complete")
                resolve();
            pc.onicegatheringstatechange = () => pc.iceGatheringState === "complete" && resolve();
        });
        return pc.localDescription.sdp;
    });
    t.request({offer});
    const answer = await t.waitFor(() => (readJson(path.join(t.out, "answer.json")) || {}).sdp, "the program's answer", 30000);
    await page.evaluate(async sdp => {
        await window.pc.setRemoteDescription({type: "answer", sdp});
    }, answer);
    await t.waitFor(() => page.evaluate(() => Object.values(window.channels).every(c => c.readyState === "open")),
                    "both channels to open", 20000);
    await page.evaluate(() => {
        let seed = 7;
        window.blob = new Uint8Array(100000).map(() => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24);
        window.texts = Array.from({length: 1000}, (_, i) => "text " + i);
        window.channels.kavr.send("Grüße 1");
        window.channels.kavr.send(window.blob);
        for (const text of window.texts)
            window.channels.second.send(text);
    });
    await t.waitFor(() => page.evaluate(() => window.heard.kavr.length >= 2 && window.heard.second.length >= 1000),
                    "the echoes", 20000);
    const verdict = await page.evaluate(() => {
        const [text, bytes] = window.heard.kavr;
        const back = new Uint8Array(bytes);
        let refused = "";
        try {
            window.channels.kavr.send(new Uint8Array(window.pc.sctp.maxMessageSize + 1));
        } catch (error) {
            refused = error.name;
        }
        return {
            text,
            bytesEqual: back.length === window.blob.length && back.every((v, i) => v === window.blob[i]),
            inOrder: window.heard.second.length === 1000 && window.heard.second.every((v, i) => v === window.texts[i]),
            maxMessageSize: window.pc.sctp.maxMessageSize,
            refused,
        };
    });
    Object.assign(t.figures, verdict);
    t.note("chromium: " + JSON.stringify(verdict));
    t.request({stats: true});
    const stats = await t.waitFor(() => readJson(path.join(t.out, "stats.json")), "the program's stats", 20000);
    t.figures.programState = stats.state;
    await page.evaluate(() => window.channels.second.close());
    t.figures.secondState = await t.waitFor(
        () => page.evaluate(() => window.channels.second.readyState === "closed" && "closed"), "\"second\" to close", 10000);
    t.check(verdict.text === "Grüße 1", "the text came back: " + verdict.text);
    t.check(verdict.bytesEqual, "the 100,000 bytes came back equal");
    t.check(verdict.inOrder, "1,000 texts came back in order");
    t.check(verdict.maxMessageSize === 200000, "chromium read the program's limit: " + verdict.maxMessageSize);
    t.check(verdict.refused === "TypeError", "chromium refused a byte over it: " + verdict.refused);
    t.check(stats.state === "connected", "the program's connection is " + stats.state);
};
