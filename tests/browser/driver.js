// The browser peer of end-to-end runs (tests/e2e/peers.sh starts it):
//   node driver.js PORT PROGRAM_URL SCENARIO OUT
// answers GET http://127.0.0.1:PORT/ with its progress, waits until the
// program answers at PROGRAM_URL, then runs SCENARIO (a module exporting
// async function (t)) with Debian's chromium through puppeteer-core, and
// writes OUT/result.json: {"ok": bool, "error": text, "log": [...],
// "figures": {...}}. The program's test script waits for that file; it
// carries out what the scenario asks of the program through the files
// OUT/requests/<n>.json (see request()).
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [port, base, scenarioFile, out] = process.argv.slice(2);
if (!port || !base || !scenarioFile || !out) {
    console.error("usage: driver.js PORT PROGRAM_URL SCENARIO OUT");
    process.exit(2);
}
fs.mkdirSync(path.join(out, "requests"), {recursive: true});
fs.mkdirSync(path.join(out, "screens"), {recursive: true});

const log = [];
const figures = {};
let phase = "starting";
let browser = null;

function note(text) {
    const line = new Date().toISOString().slice(11, 23) + " " + text;
    log.push(line);
    console.log(line);
}

function writeAtomically(file, text) {
    fs.writeFileSync(file + ".tmp", text);
    fs.renameSync(file + ".tmp", file);
}

http.createServer((request, response) => {
    response.writeHead(200, {"Content-Type": "application/json"});
    response.end(JSON.stringify({phase, log}));
}).listen(Number(port), "127.0.0.1");

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Polls `probe` until it returns a truthy value; throws `what` after `ms`.
async function waitFor(probe, what, ms = 10000, everyMs = 50) {
    const until = Date.now() + ms;
    let last;
    for (;;) {
        try {
            last = await probe();
            if (last)
                return last;
        } catch (error) {
            last = error.message;
        }
        if (Date.now() > until)
            throw new Error("timed out waiting for " + what + (last ? " (last: " + last + ")" : ""));
        await sleep(everyMs);
    }
}

let requests = 0;
// Asks the program's test script to change the settings (a JSON merge
// patch); the scenario judges the effect itself.
function request(what) {
    ++requests;
    writeAtomically(path.join(out, "requests", requests + ".json"), JSON.stringify(what));
    note("request " + requests + ": " + JSON.stringify(what));
}

// A request to the program from outside the browser: {status, headers, text}.
async function get(urlPath, options = {}) {
    const headers = {};
    if (options.auth)
        headers.Authorization = "Basic " + Buffer.from(options.auth).toString("base64");
    const response = await fetch(new URL(urlPath, base), {headers, signal: AbortSignal.timeout(10000)});
    return {status: response.status, headers: response.headers, text: await response.text()};
}

function check(condition, what) {
    if (!condition)
        throw new Error(what);
}

// Extra command-line switches (a fake camera, WebRTC test switches) follow the usual ones.
// {browser: "firefox"} starts Debian's firefox-esr instead (WebDriver BiDi;
// it needs no switch to run as root).
async function launch(extraArgs = [], options = {}) {
    if (options.browser === "firefox") {
        browser = await puppeteer.launch({
            browser: "firefox",
            executablePath: process.env.KVN_FIREFOX || "/usr/bin/firefox-esr",
            headless: true,
            userDataDir: path.join(out, "profile-firefox"),
            args: extraArgs,
            protocolTimeout: 60000,
        });
        return browser;
    }
    const root = typeof process.getuid === "function" && process.getuid() === 0;
    browser = await puppeteer.launch({
        executablePath: process.env.KVN_CHROMIUM || "/usr/bin/chromium",
        headless: true,
        userDataDir: path.join(out, "profile"),
        args: [
            ...(root ? ["--no-sandbox"] : []),
            "--disable-dev-shm-usage",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--font-render-hinting=none",
            ...extraArgs,
        ],
        protocolTimeout: 60000,
    });
    return browser;
}

async function main() {
    phase = "waiting for the program";
    await waitFor(async () => (await get("/tallyupdate")).status > 0, "the program at " + base, 90000, 200);
    phase = "running";
    note("program answers at " + base);
    const scenario = require(path.resolve(scenarioFile));
    // The driver's own server is a site of its own: a page there is another
    // site's page to the program.
    const self = "http://127.0.0.1:" + port + "/";
    await scenario({base, self, out, note, figures, waitFor, request, get, check, launch, sleep});
}

main().then(
    () => ({ok: true}),
    error => ({ok: false, error: String(error && error.stack || error)}))
    .then(async outcome => {
        phase = outcome.ok ? "passed" : "failed";
        if (!outcome.ok)
            note("FAILED " + outcome.error);
        if (browser)
            await browser.close().catch(() => {});
        writeAtomically(path.join(out, "result.json"), JSON.stringify({...outcome, log, figures}, null, 1));
        note("result written: " + phase);
    });

process.on("SIGTERM", async () => {
    if (browser)
        await browser.close().catch(() => {});
    process.exit(0);
});
