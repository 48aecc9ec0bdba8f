// env: KVN_PAGE_HOST_KERNEL_LACKS=landlock
// On a kernel without Landlock (simulated), a page from a file is not
// shown, unconfined or otherwise: no page host starts, the input says why,
// and its picture holds nothing.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var page = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/show/page.html",
                                                   browser: {width: 1920, height: 1080}}));
waitFor(function () {
    return input(page).error === "Pages from files need Landlock, which this kernel does not offer: the page is not shown";
}, "the reason on the input: " + input(page).error, 10000);
expectEqual(kvn.hook("browser.pageHost", page), "", "no page host");
expectTrue(nearHex(kvn.viewPixels("Input " + input(page).number, "960,540").split(",").map(Number), "000000", 8),
           "nothing shown");
"page kernel ok";
