/*
 * Builds one settings value by normalizing the defaults for a fixed documents folder, then adding
 * numbered records and secrets on top, and returns it by value.
 */
#pragma once
// The settings the benchmarks measure: a busy machine's, with 300
// shortcuts, 100 activators, 20 scripts, 3 streaming profiles with keys,
// SRT passphrases.
#include "model/default_settings.h"

#include <string>

namespace kvn::bench {

inline const std::string kDocuments = "/home/user/Documents";

inline AppSettings busySettings()
{
    AppSettings s = defaultSettings(kDocuments);
    // Runs before the additions below, so the added records do not pass through it here.
    s.normalize(kDocuments);
    s.web.password = "web password";
    s.web.callToken = "relay token";
    for (int i = 0; i < 300; ++i) {
        Shortcut sc;
        sc.id = "shortcut-" + std::to_string(i);
        // Ids are unique but bindings repeat: i = 130 gives F11, input 11 and MIDI value 2,
        // sharing its key and input with i = 10.
        sc.key = "F" + std::to_string(i % 12 + 1);
        sc.fn = "Cut";
        sc.input = std::to_string(i % 20 + 1);
        sc.midi = MidiTrigger{1, i % 128, "Note"};
        s.shortcuts.push_back(sc);
    }
    for (int i = 0; i < 100; ++i) {
        Activator a;
        a.id = "activator-" + std::to_string(i);
        a.event = "InputPreview";
        a.noteFrom = a.noteTo = i;
        s.activators.push_back(a);
    }
    for (int i = 0; i < 20; ++i)
        s.scripts.push_back({"script-" + std::to_string(i), "Script " + std::to_string(i), std::string(4000, 'x'), false});
    // Copies the first profile into the new places, so the defaults must hold at least one; done
    // before the loop below so that the copies' destinations get keys too.
    s.streaming.profiles.resize(3, s.streaming.profiles[0]);
    for (auto& profile : s.streaming.profiles)
        for (auto& d : profile.destinations)
            d.key = "live_0123456789_abcdefghijklmnop";
    for (auto& slot : s.outputs.slots)
        slot.srtSettings.passphrase = "srt passphrase";
    return s;
}

}  // namespace kvn::bench
