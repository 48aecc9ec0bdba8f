// Proves the browser judge judges (tests/e2e/must_fail/browser_judge.js): a
// page that logs an error must fail the run.
"use strict";

const {openPage} = require("./pages.js");

module.exports = async function browserJudge(t) {
    const browser = await t.launch();
    const problems = [];
    const page = await openPage(t, browser, "/tally?input=1", problems);
    await page.evaluate(() => console.error("planted console error"));
    await t.sleep(300);
    t.check(problems.length === 0, "problems in the pages: " + problems.join("; "));
};
