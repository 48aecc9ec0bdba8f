// Sound through a custom input: a 1 kHz tone on bus A only reaches
// pass-through.py's audio port (bus A without the custom input itself), and
// the script's sound comes back as the input's own. The Audio Recorder
// takes both inputs on tracks of their own; custom_audio.check.sh compares
// their levels with ffmpeg's astats.
function waitMs(ms) {  // kvn.sleep alone may come back early
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}, ext: {custom: {python: "/usr/bin/python3"}}}));
const work = kvn.readFile("work-folder.txt");
const tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true}));
expectEqual(kvn.exec("AudioBusOn", tone, "A"), "", "the tone on bus A");
expectEqual(kvn.exec("AudioBusOff", tone, "M"), "", "and off the master");
waitFor(() => input(tone).duration > 1000, 5000, "the tone's report");
kvn.exec("Play", tone);
const key = kvn.addInput("Custom", JSON.stringify({params: {
    script: "example:pass-through.py", assign: {"audio:sound": "BusA"}}}));
function custom() { return JSON.parse(kvn.route("custom")).filter(i => i.key === key)[0]; }
waitFor(() => custom().state === "running", 20000, "the script runs");
waitFor(() => custom().audio && input(key).hasAudio, 10000, "the script's sound marks the input");
waitFor(() => Number(kvn.postMeters(key).split(",")[0]) > 0.1, 10000, "the custom input's meters move");
waitMs(500);

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {folder: "take", tracks: [
    {name: "tone", source: "Inputs", inputs: [tone], enabled: true},
    {name: "custom", source: "Inputs", inputs: [key], enabled: true}]}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "start");
waitMs(3000);
expectEqual(kvn.exec("StopAudioRecording"), "", "stop");
kvn.log("custom " + JSON.stringify({underruns: custom().underruns, gaps: custom().outputGaps, fps: custom().fps}));
"custom audio ok";
