// A control surface's TCP client as tcp_greeting.js needs it:
//   node client.js PORT OUT.json
// Waits until the program listens on PORT, then makes 50 connections one
// after the other. Each sends "XML" the moment it connects and takes its
// first read as the greeting, which the surface drops whole when it begins
// with "VERSION"; a first read holding more than the greeting loses that
// reply, so the surface never sees the state. A busy surface reads late:
// connection n first reads (n mod 5) x 5 ms after connecting. Writes
// {"connections", "alone", "documents", "merged": [first reads], "errors"}.
"use strict";

const fs = require("fs");
const net = require("net");

const [port, out] = process.argv.slice(2);
const kGreeting = "VERSION OK 29.0.0.49\r\n";
const kConnections = 50;

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

function listening() {
    return new Promise(resolve => {
        const probe = net.connect(Number(port), "127.0.0.1");
        probe.once("connect", () => { probe.destroy(); resolve(true); });
        probe.once("error", () => resolve(false));
    });
}

// One connection: {first, document} (document: the XML state, or null).
function connection(lateMs) {
    return new Promise(resolve => {
        const socket = net.connect(Number(port), "127.0.0.1");
        socket.pause();
        let first = null;
        let rest = "";
        let done = false;
        const finish = (document, error) => {
            if (done)
                return;
            done = true;
            socket.destroy();
            resolve({first, document, error});
        };
        const timer = setTimeout(() => finish(null, "no document within 10 s"), 10000);
        socket.on("data", chunk => {
            const text = chunk.toString("latin1");
            if (first === null) {
                first = text;
                if (text.startsWith("VERSION") && text !== kGreeting) {
                    // Dropped whole, with the reply it holds: the surface
                    // would wait for that reply for ever.
                    clearTimeout(timer);
                    finish(null, "the first read held more than the greeting");
                    return;
                }
                if (text.startsWith("VERSION"))
                    return;  // the greeting, dropped whole
            }
            rest += text;
            const end = rest.indexOf("\r\n");
            const head = /^XML (\d+)$/.exec(end >= 0 ? rest.slice(0, end) : "");
            if (head && rest.length >= end + 2 + Number(head[1])) {
                clearTimeout(timer);
                finish(rest.slice(end + 2, end + 2 + Number(head[1])), null);
            }
        });
        socket.on("error", error => finish(null, error.message));
        socket.on("close", () => finish(null, "closed before the document"));
        socket.once("connect", () => {
            socket.write("XML\r\n");
            setTimeout(() => socket.resume(), lateMs);
        });
    });
}

async function main() {
    for (let waited = 0; !(await listening()); waited += 100) {
        if (waited > 90000)
            throw new Error("the program never listened on " + port);
        await sleep(100);
    }
    const result = {connections: 0, alone: 0, documents: 0, merged: [], errors: []};
    for (let n = 0; n < kConnections; ++n) {
        const {first, document, error} = await connection((n % 5) * 5);
        ++result.connections;
        if (first === kGreeting)
            ++result.alone;
        else
            result.merged.push(JSON.stringify((first || "").slice(0, 60)));
        if (document && document.startsWith("<vmix") && document.endsWith("</vmix>\r\n"))
            ++result.documents;
        if (error)
            result.errors.push(n + ": " + error);
    }
    return result;
}

main().then(
    result => result,
    error => ({error: String(error && error.stack || error)}))
    .then(result => {
        fs.writeFileSync(out + ".tmp", JSON.stringify(result, null, 1));
        fs.renameSync(out + ".tmp", out);
    });
