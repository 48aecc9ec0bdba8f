// An NDI input on a runtime that lacks NDIlib_recv_set_tally: NDI is
// unavailable, and the picture and the error name the runtime's file and
// what it lacks (the judge reads the saved programme with tesseract).
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var key = kvn.addInput("NDI", '{"deviceLabel":"CAM 1"}');
var pattern = /^Incompatible NDI runtime \(\/.*\/notally\/libndi\.so\.6\), missing NDIlib_recv_set_tally$/;
waitFor(function () { return pattern.test(input(key).error || ""); }, 10000, "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the NDI status picture", [[30, 1074, "#7B2FBE"]]);
kvn.log("expect-text output1.png 60,532,1800,90 Incompatible NDI runtime (");
// (tesseract reads some underscores as blanks and, as the build folder's
// path shifts the text, "NDIlib" as "NDilib" and "libndi" as "liobndi": the
// error above is compared whole, the picture by the runtime's folder and end)
kvn.log("expect-text output1.png 60,532,1800,90 /notally/");
kvn.log("expect-text output1.png 60,532,1800,90 .so.6), missing");
"incompatible runtime ok";
