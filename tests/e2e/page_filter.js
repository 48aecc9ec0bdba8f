// netns:
// env: KVN_PAGE_HOST_KERNEL_LACKS=namespaces
// On a kernel that offers no namespaces (simulated), a page from a file is
// drawn by a page host under the socket filter: its status shows its
// seccomp filter, it stays in the program's network namespace (read from
// outside, page_filter.peers.sh), and the page's WebSocket, fetch, beacon
// and 20 peer connections towards a LAN listener put not one SYN or
// datagram on the wire (wire_counter.py, proven by its probe).
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var page = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/show/page.html",
                                                   browser: {width: 1920, height: 1080}}));
function pixel(point) { return kvn.viewPixels("Input " + input(page).number, point).split(",").map(Number); }
[["1100,650", "00C800", "its style sheet"], ["200,200", "FF0000", "its picture"], ["700,200", "FFFF00", "its script"],
 ["1100,200", "00FFFF", "its tries done"]].forEach(function (p) {
    waitFor(function () { return nearHex(pixel(p[0]), p[1], 40); }, p[2] + ": " + pixel(p[0]), 30000);
});
var host = JSON.parse(kvn.hook("browser.pageHost", page));
expectEqual(host.fence, "socket filter", "the host's fence");
expectTrue(/\nSeccomp:\t2\n/.test(kvn.readFile("/proc/" + host.pid + "/status")), "the host's seccomp filter");
kvn.writeFile("host-pid", String(host.pid));
waitFor(function () { return kvn.fileExists("host-ns"); }, "the host's namespace read from outside", 10000);
var namespaces = kvn.readFile("host-ns").split(" ");
expectEqual(namespaces[0], namespaces[1], "the program's network namespace");
var packets = JSON.parse(kvn.readFile("packets.json"));
expectTrue(packets.probe > 0 && packets.probeSyn > 0, "the wire is watched: " + JSON.stringify(packets));
expectEqual([packets.syn, packets.datagrams], [0, 0], "SYNs and datagrams towards the listener");
"page filter ok";
