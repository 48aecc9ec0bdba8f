// The quit run of vst_hang.check.sh: the plug-in hangs, the strip says so,
// then the shell sends SIGINT and times the program's end.
eval(kvn.readFile("hang.js"));
stall(tonesWithStall());
expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
waitFor(() => kvn.widgetTexts("").indexOf("VST3: KvnStall stopped answering") >= 0, 5000, "the notice");
kvn.log("hung");
kvn.sleep(60000);
"still running";
