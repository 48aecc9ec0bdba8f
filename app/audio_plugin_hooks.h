#pragma once
// What the audio windows need of the plug-in host without linking it: the
// scanned plug-in classes, a rescan and a chain entry's editor. The VST
// module fills these at its init; each may stay empty (no host), and the
// Plugins page then still edits the chain. GUI thread.
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace kvn {

struct PluginSlot;

// One usable plug-in class as the host lists it.
struct PluginInfo {
    std::string name;
    std::string vendor;
    std::string path;
    std::string uid;
    std::string category;
};

struct AudioPluginHooks {
    std::function<std::vector<PluginInfo>()> list;
    // Starts a scan and returns at once; the next list shows its result.
    std::function<void()> rescan;
    // Whether a scan runs now, and a way to hear once that it ended: `ended`
    // runs at the end of the running scan unless `receiver` is gone by then.
    std::function<bool()> scanning;
    std::function<void(QObject* receiver, std::function<void()> ended)> whenScanned;
    // Opens the editor of a chain entry of a strip (its strip key).
    std::function<void(const std::string& stripKey, const PluginSlot& slot)> showEditor;
    // What the strip is to show of its plug-ins ("VST3: <name> stopped
    // answering"); the store's change signal follows every new one.
    std::function<std::vector<std::string>(const std::string& stripKey)> notices;
    // Why a chain entry of a preset made elsewhere is not loaded; empty
    // when it is not held.
    std::function<std::string(const std::string& stripKey, const PluginSlot& slot)> heldReason;
};

// The process-wide hooks, created empty on first use.
AudioPluginHooks& audioPluginHooks();

}  // namespace kvn
