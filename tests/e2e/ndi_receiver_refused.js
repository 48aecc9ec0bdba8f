// env: KVN_NETSIM_FAIL=recv_create
// An NDI input whose runtime refuses to make a receiver: its picture and
// its error say so (the judge reads the saved programme with tesseract).
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var key = kvn.addInput("NDI", '{"deviceLabel":"CAM 1"}');
waitFor(function () { return input(key).error === "Unable to create NDI receiver"; }, 10000,
        "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the NDI status picture", [[30, 1074, "#7B2FBE"]]);
kvn.log("expect-text output1.png 60,532,1800,90 Unable to create NDI receiver");
"receiver refused ok";
