// env: KVN_NETSIM_FAIL=recv_create
// An OMT input whose library refuses to make a receiver: its picture and
// its error say so (the judge reads the saved programme with tesseract).
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var key = kvn.addInput("OMT", '{"deviceLabel":"OMT CAM"}');
waitFor(function () { return input(key).error === "Unable to create OMT receiver"; }, 10000,
        "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the OMT status picture", [[30, 1074, "#1E88E5"]]);
kvn.log("expect-text output1.png 60,532,1800,90 Unable to create OMT receiver");
"receiver refused ok";
