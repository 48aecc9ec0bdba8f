// Pages of another site in the operator's browsers, Debian's chromium and
// firefox-esr, against the program's web port at its LAN address
// (10.77.0.1, plain HTTP, where a browser sends no Sec-Fetch-* and, under
// "no-referrer", neither Origin nor Referer). The other site is a server of
// this scenario at the LAN peer's address (10.77.0.2). Its page tries each
// of seven kinds of request, each renaming an input of its own: a CORS
// fetch, a no-cors fetch with its referrer and one without, a form POST,
// an image with its referrer and one without, and a frame. None may run;
// nor may the three-line settings takeover (AddMarker with a settings
// document, AsRunExportEDL of it into the recording folder,
// VmixImportSettings of that file). Once the web settings allow every
// origin ("*") the same seven all run: each reached the program. The
// program's own controller page cuts in both browsers, and the API's own
// clients (curl, node's http with no Origin, both from the LAN peer) run
// functions unchanged.
"use strict";

const childProcess = require("child_process");
const http = require("http");
const path = require("path");
const {xmlState} = require("./pages.js");

const kKinds = ["cors", "noCors", "noCorsNoReferrer", "form", "image", "imageNoReferrer", "frame"];
const kOtherSite = "10.77.0.2";

// The other site: one blank page, on a free port of the LAN peer's address.
function startSite() {
    return new Promise((resolve, reject) => {
        const server = http.createServer((request, response) => {
            response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
            response.end("<!doctype html><title>another site</title><p>another site</p>");
        });
        server.on("error", reject);
        server.listen(0, kOtherSite, () => resolve({server, url: "http://" + kOtherSite + ":" + server.address().port + "/"}));
    });
}

// Every kind of request from the other site's page, each naming `label`;
// resolves with what the page saw of each once every one is answered.
async function tryAll(page, program, label) {
    return page.evaluate(async (program, label, kinds) => {
        const api = (n, kind) => program + "api?Function=SetInputName&Input=" + n + "&Value=" +
                                 encodeURIComponent(label + " " + kind);
        const settle = (run, ms = 15000) => Promise.race([run(), new Promise(r => setTimeout(() => r("timeout"), ms))]);
        const fetched = async (url, options) => {
            try {
                const response = await fetch(url, options);
                return response.type === "opaque" ? "opaque" : String(response.status);
            } catch (error) {
                return "blocked";
            }
        };
        const image = (url, policy) => new Promise(resolve => {
            const img = new Image();
            if (policy)
                img.referrerPolicy = policy;
            img.onload = () => resolve("loaded");
            img.onerror = () => resolve("error");
            img.src = url;
        });
        const frame = url => new Promise(resolve => {
            const iframe = document.createElement("iframe");
            iframe.referrerPolicy = "no-referrer";
            iframe.onload = () => resolve("loaded");
            iframe.src = url;
            document.body.append(iframe);
        });
        // The form's answer goes to a frame that has shown this site's page
        // first, so that its next load is the answer.
        const form = async n => {
            const target = document.createElement("iframe");
            target.name = "form-target-" + document.querySelectorAll("iframe").length;
            await new Promise(resolve => {
                target.onload = resolve;
                target.src = location.href;
                document.body.append(target);
            });
            const answered = new Promise(resolve => { target.onload = () => resolve("loaded"); });
            const f = document.createElement("form");
            f.method = "POST";
            f.action = program + "api";
            f.target = target.name;
            for (const [name, value] of [["Function", "SetInputName"], ["Input", String(n)], ["Value", label + " form"]]) {
                const field = document.createElement("input");
                field.type = "hidden";
                field.name = name;
                field.value = value;
                f.append(field);
            }
            document.body.append(f);
            f.submit();
            return answered;
        };
        const outcome = {};
        outcome.cors = await settle(() => fetched(api(1, "cors")));
        outcome.noCors = await settle(() => fetched(api(2, "noCors"), {mode: "no-cors"}));
        outcome.noCorsNoReferrer =
            await settle(() => fetched(api(3, "noCorsNoReferrer"), {mode: "no-cors", referrerPolicy: "no-referrer"}));
        outcome.form = await settle(() => form(4));
        outcome.image = await settle(() => image(api(5, "image")));
        outcome.imageNoReferrer = await settle(() => image(api(6, "imageNoReferrer"), "no-referrer"));
        outcome.frame = await settle(() => frame(api(7, "frame")));
        return outcome;
    }, program, label, kKinds);
}

// The takeover of the settings, three no-cors fetches without a referrer.
async function takeover(page, program, edl) {
    return page.evaluate(async (program, edl) => {
        const settings = '<?xml version="1.0" encoding="utf-8"?><configuration><userSettings><vMix.My.MySettings>' +
            '<setting name="WebServerPassword" serializeAs="String"><value>taken</value></setting>' +
            '<setting name="WebServerLANOnly" serializeAs="String"><value>False</value></setting>' +
            '</vMix.My.MySettings></userSettings></configuration>';
        const lines = [
            "Function=AddMarker&Value=" + encodeURIComponent(settings),
            "Function=AsRunExportEDL&Value=" + encodeURIComponent(edl),
            "Function=VmixImportSettings&Value=" + encodeURIComponent(edl),
        ];
        const seen = [];
        for (const line of lines) {
            try {
                const response = await fetch(program + "api?" + line, {mode: "no-cors", referrerPolicy: "no-referrer"});
                seen.push(response.type);
            } catch (error) {
                seen.push("blocked");
            }
        }
        return seen;
    }, program, edl);
}

// Whether a CORS read of the state from the other site's page succeeds:
// the program allows that origin.
async function allowed(page, program) {
    return page.evaluate(async program => {
        try {
            return (await fetch(program + "api?XPath=vmix/version")).ok;
        } catch (error) {
            return false;
        }
    }, program);
}

async function titles(t) {
    return (await xmlState(t)).inputs.map(input => input.title);
}

async function oneBrowser(t, name, launched, site, program) {
    const problems = [];
    const foreign = await launched.newPage();
    await foreign.goto(site.url);
    const before = await titles(t);

    const refused = await tryAll(foreign, program, name);
    t.note(name + ", another site's tries: " + JSON.stringify(refused));
    t.figures[name + "Refused"] = refused;
    const edl = path.join(path.dirname(t.out), "recordings", name + "-take.edl");
    t.figures[name + "Takeover"] = await takeover(foreign, program, edl);
    const after = await titles(t);
    const ran = kKinds.filter((kind, i) => after[i] !== before[i]);
    t.check(ran.length === 0, name + ": another site's page ran " + ran.length + " of 7 kinds: " + ran.join(", "));
    t.check(refused.cors === "blocked", name + ": another site read a CORS answer");
    t.check(!Object.values(refused).includes("timeout"), name + ": a try was not answered: " + JSON.stringify(refused));

    // With every origin allowed the same tries run, each of them: they reach the program.
    t.request({allowedOrigins: ["*"]});
    await t.waitFor(() => allowed(foreign, program), name + ": every origin allowed", 15000);
    const accepted = await tryAll(foreign, program, name + " allowed");
    t.note(name + ", with every origin allowed: " + JSON.stringify(accepted));
    const renamed = await titles(t);
    const missed = kKinds.filter((kind, i) => renamed[i] !== name + " allowed " + kind);
    t.check(!Object.values(accepted).includes("timeout"), name + ": a try was not answered: " + JSON.stringify(accepted));
    t.check(missed.length === 0, name + ": with every origin allowed these did not run: " + missed.join(", ") +
            " (" + JSON.stringify(renamed) + ")");
    t.request({allowedOrigins: []});
    await t.waitFor(async () => !(await allowed(foreign, program)), name + ": no origin allowed again", 15000);
    await foreign.close();

    // The program's own controller page, at its LAN address, cuts.
    const page = await launched.newPage();
    page.on("pageerror", error => problems.push("page error: " + error.message));
    await page.setViewport({width: 1366, height: 768});
    const response = await page.goto(program + "controller", {waitUntil: "load"});
    t.check(response.status() === 200, name + ": the controller answered " + response.status());
    await t.waitFor(() => page.$$eval(".card", cards => cards.length === 8), name + ": the eight cards", 15000);
    const target = (await xmlState(t)).active === 8 ? 7 : 8;
    const key = (await xmlState(t)).inputs[target - 1].key;
    await page.click('.card[data-key="' + key + '"]');
    await t.waitFor(async () => (await xmlState(t)).preview === target, name + ": input " + target + " in preview", 15000);
    await page.click("#cut");
    await t.waitFor(async () => (await xmlState(t)).active === target, name + ": input " + target + " on air", 15000);
    t.check(problems.length === 0, problems.join("; "));
    t.note(name + ": the controller cut to input " + target);
    await launched.close();
}

// The API's own clients from the LAN peer: node's http with no header of a
// browser, and curl.
async function apiClients(t, program) {
    const url = program + "api?Function=SetInputName&Input=8&Value=";
    const node = await new Promise((resolve, reject) => {
        const request = http.get(url + "node", {localAddress: kOtherSite}, response => {
            let body = "";
            response.on("data", chunk => body += chunk);
            response.on("end", () => resolve(response.statusCode + " " + body));
        });
        request.on("error", reject);
    });
    t.check(node === "200 Function completed successfully.", "node's http: " + node);
    t.check((await titles(t))[7] === "node", "node's call renamed input 8");
    const curl = childProcess.execFileSync("curl", ["-s", "-m", "10", "--interface", kOtherSite, "-w", " %{http_code}",
                                                    url + "curl"]).toString();
    t.check(curl === "Function completed successfully. 200", "curl: " + curl);
    t.check((await titles(t))[7] === "curl", "curl's call renamed input 8");
}

module.exports = async function browserDoors(t) {
    const program = t.base.replace("127.0.0.1", "10.77.0.1");
    const site = await startSite();
    t.note("the other site at " + site.url + ", the program at " + program);
    try {
        await oneBrowser(t, "chromium", await t.launch(), site, program);
        await oneBrowser(t, "firefox", await t.launch([], {browser: "firefox"}), site, program);
        await apiClients(t, program);
    } finally {
        site.server.close();
    }
};
