// An OMT input on a library that lacks omt_receive_settally: OMT is
// unavailable, and the picture and the error name the library's file and
// what it lacks (the judge reads the saved programme with tesseract).
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var key = kvn.addInput("OMT", '{"deviceLabel":"OMT CAM"}');
var pattern = /^Incompatible libomt \(\/.*\/omt_notally\/libomt\.so\), missing omt_receive_settally$/;
waitFor(function () { return pattern.test(input(key).error || ""); }, 10000, "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the OMT status picture", [[30, 1074, "#1E88E5"]]);
kvn.log("expect-text output1.png 60,532,1800,90 Incompatible libomt (");
"incompatible library ok";
