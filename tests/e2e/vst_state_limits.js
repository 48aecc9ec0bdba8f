// Plug-in states past the cap or of no shape are refused with a clear
// error and change nothing: a show holding a 100 MB state is not opened
// ("... is larger than 16 MB"); one whose state is no Base64 text opens
// with the plug-in running from its own state, its strip saying why; and
// "VstSetState" refuses both kinds (vst_state_limits.check.sh reads the
// log for its lines).
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => !dump().scanning && dump().available.length === 1, 10000, "the scan of the run's folder");
const before = show().inputs.length;
const refused = kvn.exec("OpenPreset", "", "big.kavr");
expectTrue(/^Unable to open .*big\.kavr: the state of the plug-in KvnGain on Tone is larger than 16 MB$/.test(refused),
           "the 100 MB state refused: " + refused);
expectEqual(show().inputs.length, before, "the show as it was");

expectEqual(kvn.exec("OpenPreset", "", "garbage.kavr"), "", "the show with a state that is no state");
// The run's presets were not saved here, so their plug-ins wait for this.
expectEqual(kvn.exec("AllowPresetProcesses"), "", "the run's own preset allowed");
const slot = () => dump().instances.filter(i => i.owner === "k-tone")[0];
waitFor(() => slot() && slot().running, 5000, "KvnGain running from its own state");
expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
const said = "QLabel: VST3: KvnGain state refused: not Base64 text";
waitFor(() => kvn.widgetTexts("").split("\n").indexOf(said) >= 0, 5000, "the Tone strip's notice");

const kept = () => show().inputs.filter(i => i.key === "k-tone")[0].audio.plugins[0].state;
const garbage = kept();
kvn.exec("VstSetState", "Tone", "1," + "A".repeat(24 << 20));
kvn.exec("VstSetState", "Tone", "1,still no state!");
expectEqual(kept(), garbage, "the slot keeps its state");
kvn.exec("VstSetState", "Tone", "1,YWI=");
waitFor(() => kept() === "YWI=", 2000, "a state that is one is taken");
"state limits ok";
