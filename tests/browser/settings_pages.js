// The tally page as the Settings window's Web Controller and Tally Lights
// pages set it up (tests/e2e/settings_pages.js): a login password, the
// exception "Tally", software on this computer not exempt. For every IPv4
// address of this machine (loopback when it has no other) chromium loads
// /tally without credentials, its chooser listing the show's inputs, while
// / asks for them; the loaded addresses go
// to figures.loaded for the script to compare with the page's address.
"use strict";

const os = require("os");

function machineAddresses() {
    const found = [];
    for (const entries of Object.values(os.networkInterfaces()))
        for (const entry of entries || [])
            if (entry.family === "IPv4" && !entry.internal)
                found.push(entry.address);
    return found.length ? found : ["127.0.0.1"];
}

module.exports = async function (t) {
    const port = new URL(t.base).port;
    const browser = await t.launch();
    t.figures.loaded = [];
    for (const host of machineAddresses()) {
        const root = "http://" + host + ":" + port;
        const guarded = await fetch(root + "/", {signal: AbortSignal.timeout(10000)});
        t.check(guarded.status === 401, root + "/ answered " + guarded.status + " without login");
        const page = await browser.newPage();
        const response = await page.goto(root + "/tally", {waitUntil: "load"});
        t.check(response.status() === 200, root + "/tally answered " + response.status());
        // The chooser lists the show's inputs, read without login too.
        await t.waitFor(() => page.$$eval("#choice a", links => links.length > 0), "the input chooser of " + root);
        t.figures.loaded.push(root + "/tally");
        t.note("loaded " + root + "/tally without login");
        await page.close();
    }
};
