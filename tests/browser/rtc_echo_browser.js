// Chromium's side of rtc_echo_browser.js: its fake camera offered to the
// program's "rtc.echo" hook (the offer as request 1, the answer read from
// answer.json), then the echoed picture as chromium decodes it: getStats()
// must show more than 30 decoded frames on the received video track. The
// program asks for a key frame (request 2): chromium's outbound pliCount
// grows by one. The program's receiver reports reach chromium (its
// remote-inbound stats measure round trips from them) while the echoed
// stream arrives with next to no loss. The program's own view of the
// connection comes back as stats.json (request 3).
"use strict";

const fs = require("fs");
const path = require("path");

const SWITCHES = [
    "--use-fake-device-for-media-stream",
    "--use-fake-ui-for-media-stream",
    "--allow-loopback-in-peer-connection",
    "--disable-features=WebRtcHideLocalIpsWithMdns",
];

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
    // A page of the program's own server: a secure context for the camera.
    await page.goto(new URL("/tallyupdate", t.base).href);
    const offer = await page.evaluate(async () => {
        const pc = new RTCPeerConnection();
        window.pc = pc;
        const stream = await navigator.mediaDevices.getUserMedia({video: {width: 640, height: 360}, audio: false});
        stream.getTracks().forEach(track => pc.addTrack(track, stream));
        await pc.setLocalDescription(await pc.createOffer());
        await new Promise(resolve => {
            if (pc.iceGatheringState === "complete")
                resolve();
            pc.onicegatheringstatechange = () => pc.iceGatheringState === "complete" && resolve();
        });
        return pc.localDescription.sdp;
    });
    t.note("offer made, " + offer.length + " bytes");
    t.request({offer});
    const answer = await t.waitFor(() => (readJson(path.join(t.out, "answer.json")) || {}).sdp, "the program's answer", 30000);
    await page.evaluate(async sdp => {
        await window.pc.setRemoteDescription({type: "answer", sdp});
    }, answer);
    const frames = await t.waitFor(async () => {
        const decoded = await page.evaluate(async () => {
            let count = 0;
            (await window.pc.getStats()).forEach(report => {
                if (report.type === "inbound-rtp" && report.kind === "video")
                    count = report.framesDecoded || 0;
            });
            return count;
        });
        return decoded > 30 ? decoded : 0;
    }, "chromium to decode more than 30 echoed frames", 40000, 250);
    t.figures.framesDecoded = frames;
    const videoStats = () => page.evaluate(async () => {
        const out = {};
        (await window.pc.getStats()).forEach(report => {
            if (report.kind !== "video")
                return;
            if (report.type === "outbound-rtp")
                out.pliCount = report.pliCount || 0;
            if (report.type === "inbound-rtp") {
                out.packetsLost = report.packetsLost || 0;
                out.packetsReceived = report.packetsReceived || 0;
                out.nackCount = report.nackCount || 0;
            }
            if (report.type === "remote-inbound-rtp") {
                out.reports = report.roundTripTimeMeasurements || 0;
                out.remoteLost = report.packetsLost || 0;
                out.remoteFractionLost = report.fractionLost || 0;
            }
        });
        return out;
    });
    const before = await videoStats();
    t.request({keyframe: true});
    t.figures.pliCount = await t.waitFor(async () => {
        const now = (await videoStats()).pliCount;
        return now >= before.pliCount + 1 ? now : 0;
    }, "chromium to count the program's key-frame request", 10000, 100);
    t.figures.pliBefore = before.pliCount;
    // Five receiver reports with the delay since chromium's sender report.
    const settled = await t.waitFor(async () => {
        const now = await videoStats();
        return now.reports >= 5 ? now : null;
    }, "five receiver reports from the program", 20000, 250);
    Object.assign(t.figures, settled);
    t.figures.connectionState = await page.evaluate(() => window.pc.connectionState);
    t.note("chromium decoded " + frames + " echoed frames, connection " + t.figures.connectionState);
    t.request({stats: true});
    t.check(t.figures.pliCount === t.figures.pliBefore + 1,
            "the key-frame request counted once: pliCount " + t.figures.pliBefore + " -> " + t.figures.pliCount);
    t.check(settled.packetsLost <= Math.max(2, settled.packetsReceived / 100),
            "the echo lost " + settled.packetsLost + " of " + settled.packetsReceived + " packets");
    t.check(settled.remoteLost <= 2, "the program's reports count " + settled.remoteLost + " lost");
    const stats = await t.waitFor(() => readJson(path.join(t.out, "stats.json")), "the program's stats", 20000);
    t.figures.programState = stats.state;
    t.check(t.figures.connectionState === "connected", "chromium's connection is " + t.figures.connectionState);
    t.check(stats.state === "connected", "the program's connection is " + stats.state);
};
