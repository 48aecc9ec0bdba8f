// A shared page host draws at most 64 pages (kvn_fake_page_host in the
// host's place, by KVN_PAGE_HOST_PROGRAM): the 65th page of the operator's
// network pages is not joined to it, where it would stay black and its host
// be taken for hung, but refused with the reason on its input; once a page
// leaves the host, navigating it again shows it in the same host.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function pageHost(key) {
    var text = kvn.hook("browser.pageHost", key);
    return text ? JSON.parse(text) : null;
}
function page(n) {
    return kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/#p" + n, browser: {width: 64, height: 36}}));
}

var keys = [];
for (var n = 0; n < 64; ++n)
    keys.push(page(n));
waitFor(function () { return keys.every(function (k) { return pageHost(k) !== null; }); }, "64 pages in their host", 60000);
var pid = pageHost(keys[0]).pid;
expectTrue(keys.every(function (k) { return pageHost(k).pid === pid; }), "one host draws them all");

var last = page(64);
var refused = "Unable to load http://127.0.0.1:9/#p64: its page host draws 64 pages already; remove one to show this one";
waitFor(function () { return (input(last).error || "") !== ""; }, "the 65th page's reason: " + JSON.stringify(input(last)), 20000);
expectEqual(input(last).error, refused, "the 65th page says why");
expectEqual(pageHost(last), null, "the 65th page joined no host");
expectTrue(keys.every(function (k) { return pageHost(k) !== null && pageHost(k).pid === pid && !input(k).error; }),
           "the 64 stay in their host");

expectEqual(kvn.exec("RemoveInput", keys[0]), "", "one page removed");
// The removed input's page leaves its host as the input is let go, after
// the call: until then navigating again is refused alike.
waitFor(function () {
    if (pageHost(last) !== null)
        return true;
    expectEqual(kvn.exec("BrowserNavigate", last, "http://127.0.0.1:9/#p64"), "", "navigated again");
    return false;
}, "the 65th page shown: " + input(last).error, 20000);
expectEqual(pageHost(last).pid, pid, "in the same host");
waitFor(function () { return (input(last).error || "") === ""; }, "no reason left on it: " + input(last).error, 10000);
"page host full ok";
