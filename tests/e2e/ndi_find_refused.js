// env: KVN_NETSIM_FAIL=find_create
// NDI discovery whose runtime refuses a finder: the list stays empty (the
// Add Input page finds none), and NDISelectSourceByIndex waits its 1.5 s for
// a first list with the frame clock running (no gap over two frame
// periods), then says no source was found.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"}}));
var key = kvn.addInput("NDI", "{}");
kvn.sleep(500);  // the frame clock settles on the new rate
kvn.frameGapsStart();
var started = Date.now();
expectEqual(kvn.exec("NDISelectSourceByIndex", key, "1"), "NDI source index out of range (0 sources found)",
            "a selection without sources");
var waited = Date.now() - started;
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("waited " + waited + " ms; frame gaps " + kvn.frameGaps());
expectTrue(waited >= 1400, "the wait for a first list: " + waited + " ms");
expectTrue(gaps[1] >= 25 && gaps[0] <= 80, "the frame clock during the wait (largest gap, frames): " + gaps);
expectEqual(kvn.exec("NDISelectSourceByIndex", key, "2"), "NDI source index out of range (0 sources found)",
            "not tried again");
expectEqual(input(key).source.deviceLabel || "", "", "nothing selected");
"find refused ok";
