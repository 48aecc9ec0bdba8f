// peers: http
// time-limit: 240
// A page's processes are bounded: a canvas flood (page_budget.setup.sh)
// beside a still page of the same host and a Colour input on air. Judged
// from outside (tree_memory.py, page_budget.peers.sh): a page process may
// hold 2 GiB of its own memory and the host's own process 8 GiB (their
// limits, soft and hard); no process below the program held more than
// 2 GiB while the page flooded,
// and the program itself grew by at most 200 MB; the flood's input says it
// was restarted for its memory; the still page and the Colour input show as
// they did, without an error; the host's processes come before the program
// in the kernel's out-of-memory order.
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var program = kvn.readFile("/proc/self/stat").split(" ")[0];
kvn.writeFile("program-pid.txt", program);
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var asked = 0;
function memory() {
    var n = ++asked;
    kvn.writeFile("memory-ask-" + n, "1");
    waitFor(function () { return kvn.fileExists("memory-" + n); }, "the memory " + n + ": " + kvn.readFile("client.log"), 10000);
    return JSON.parse(kvn.readFile("memory-" + n));
}
function pixel(source, point) { return kvn.viewPixels(source, point).split(",").map(Number); }
var size = {width: 640, height: 360};
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.exec("Cut", red);
var still = kvn.addInput("Browser", JSON.stringify({path: base + "still.html", browser: size}));
waitFor(function () { return nearHex(pixel("Input " + input(still).number, "320,180"), "0000FF", 40); },
        "the still page", 60000);
waitFor(function () { return nearHex(pixel("output", "960,540"), "FF0000", 24); }, "the Colour input on air", 20000);
waitFor(function () { return kvn.hook("browser.pageHost", still) !== ""; }, "the still page's host", 20000);
var host = JSON.parse(kvn.hook("browser.pageHost", still));
var own = Number(kvn.readFile("/proc/self/oom_score_adj"));
expectTrue(Number(kvn.readFile("/proc/" + host.pid + "/oom_score_adj")) > own,
           "the host before the program in the out-of-memory order: " + kvn.readFile("/proc/" + host.pid + "/oom_score_adj"));
function dataLimit(pid) { return /\nMax data size +(\d+) +(\d+) +bytes/.exec(kvn.readFile("/proc/" + pid + "/limits")).slice(1); }
waitFor(function () { return JSON.parse(kvn.hook("browser.pageHost", still)).renderer > 0; }, "the still page's render process", 20000);
var renderer = JSON.parse(kvn.hook("browser.pageHost", still)).renderer;
expectEqual(dataLimit(renderer), ["2147483648", "2147483648"], "a page process's own memory, soft and hard");
expectEqual(dataLimit(host.pid), ["8589934592", "8589934592"], "the host's own process's");
var before = memory();

var flood = kvn.addInput("Browser", JSON.stringify({path: base + "flood.html", browser: size}));
waitFor(function () { return kvn.hook("browser.pageHost", flood) !== ""; }, "the flood's host", 20000);
expectEqual(JSON.parse(kvn.hook("browser.pageHost", flood)).pid, host.pid, "the flood in the same host");
var told = "The page used more than 1.5 GiB and was restarted";
waitFor(function () { return String(input(flood).error || "").indexOf(told) === 0; },
        "the flood's input says why it restarted: " + input(flood).error, 120000);
var during = memory();
kvn.exec("RemoveInput", flood);
kvn.log("memory before " + JSON.stringify(before) + ", with the flood " + JSON.stringify(during));
expectTrue(during.samples > 10, "read while the page flooded: " + during.samples);
var budget = 2 * 1024 * 1024;  // KiB
expectTrue(during.belowMostData <= budget && during.belowMostAnon <= budget,
           "no page process past its budget: " + JSON.stringify(during));
expectTrue(during.programMost - before.program <= 200 * 1024, "the program's own growth: " + JSON.stringify(during));

expectEqual([input(still).error, input(red).error], [undefined, undefined], "the other inputs without an error");
waitFor(function () { return nearHex(pixel("Input " + input(still).number, "320,180"), "0000FF", 40); },
        "the still page as it was", 20000);
expectEqual(show().active, red, "the Colour input still on air");
waitFor(function () { return nearHex(pixel("output", "960,540"), "FF0000", 24); }, "the output as it was", 20000);
expectEqual(JSON.parse(kvn.hook("browser.pageHost", still)).pid, host.pid, "the still page's host went on");
"a flooding page restarted, the rest as it was";
