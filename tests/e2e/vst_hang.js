// A VST3 plug-in that hangs in its process call (KvnStall, its Fault toggle
// on) holds nothing else: the master, recorded to a WAV, keeps both tones
// (the hung plug-in's input passes dry), the other input's meters keep
// moving, the hung one's strip says "VST3: KvnStall stopped answering", and
// the program still quits (the runner's quit here; a SIGINT timed in
// vst_hang.check.sh). The check measures each tone in the WAV's slices.
eval(kvn.readFile("hang.js"));
const tones = tonesWithStall();
const take = masterTake("take");
take.slice("before", 1500);
stall(tones);
kvn.log("stalled " + take.elapsed());
expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
const said = "QLabel: VST3: KvnStall stopped answering";
waitFor(() => kvn.widgetTexts("").split("\n").indexOf(said) >= 0, 5000, "the Tone strip's notice");
// The other input's meters move on: ten readings over a second, all loud.
const readings = [];
for (let i = 0; i < 10; ++i) {
    readings.push(tones.level(tones.other));
    kvn.sleep(100);
}
expectTrue(readings.every(r => r > 0.05), "the other input's meters: " + readings.join(" "));
take.slice("hung", 2500);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
kvn.log("recorded " + take.elapsed());
"vst hang ok";
