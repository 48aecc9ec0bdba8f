#pragma once
// The one owner of every loaded VST3 plug-in instance and of the scan
// results. It hands the engine the instance of a chain slot whenever a mix
// configuration is built (loading it the first time, reusing it after),
// writes each instance's state back into the show after edits and once more
// at quit, retires instances whose slot left the show and unloads them only
// when nothing else holds them, and runs scans of the plug-in folders on a
// low-priority worker, remembering a request that arrives during one.
//
// GUI thread, except the scan worker, which works on its own copies and
// hands its results back with a queued call. Instances are unloaded and
// destroyed here only (the mix thread may still hold a retired one: it is
// released at the first sweep that finds the manager its only holder).
#include "audio/vst/plugin_holds.h"
#include "audio/vst/scan_records.h"
#include "audio/vst/state_blob.h"
#include "model/shared_text.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThread;

namespace kvn {
class Store;
struct PluginSlot;
}  // namespace kvn

namespace kvn::vst {

class VstPlugin;

// One usable class of a module that scanned, with the module's path.
struct PluginClass {
    std::string name;
    std::string vendor;
    std::string path;
    std::string uid;
    std::string category;  // the class's sub-categories ("Fx|EQ")
    std::string version;
};

struct FailedModule {
    std::string path;
    std::string error;
};

class PluginManager : public QObject {
    Q_OBJECT

public:
    // The program's manager over the program's store, created on first use
    // and never destroyed (its end is shutdown, on quit).
    static PluginManager& instance();
    explicit PluginManager(Store& store);
    ~PluginManager() override;

    // The engine's plug-in factory: the slot's live instance, loaded when it
    // has none or no longer fits the slot; null when it cannot be loaded (a
    // failed load is not tried again for the same module and class until a
    // scan finishes), for a slot without id, for a held slot the scan does
    // not resolve (slot_resolution.h), and after shutdown.
    std::shared_ptr<VstPlugin> obtain(const std::string& owner, const PluginSlot& slot);
    // Whether the slot resolves through the scan inside the VST folders.
    bool loadsAsScanned(const PluginSlot& slot) const;
    // Why the slot of that id waits for the user's leave; empty when it does not.
    std::string heldReason(const std::string& owner, const std::string& slotId) const;

    // Appends a slot of the class the text names (class id, name, vendor and
    // name, or part of a name) to the owner's chain; nothing is loaded here.
    std::optional<PluginSlot> addPlugin(const std::string& owner, const std::string& text);
    bool removePlugin(const std::string& owner, const std::string& slotId);
    // The instance's state text into every slot of that id in the owner's
    // chain, when it changed; a large state is encoded beside the GUI
    // thread and stored when that is done.
    void storeState(const std::string& owner, const std::string& slotId);
    bool showEditor(const std::string& owner, const PluginSlot& slot);
    bool showEditorAt(const std::string& owner, int index);
    void hideEditor(const std::string& owner, const std::string& slotId);
    // Never loads.
    std::shared_ptr<VstPlugin> findInstance(const std::string& owner, const std::string& slotId) const;
    std::vector<PluginSlot> chainOf(const std::string& owner) const;

    void scan(bool force);
    bool isScanning() const { return scanning_; }
    // Effect classes of the modules that scanned, by name (ASCII lower case).
    std::vector<PluginClass> plugins() const;
    std::vector<FailedModule> failedModules() const;
    // The standard (or KVN_VST3_PATH) folders, then the user's, each once.
    std::vector<std::string> scanFolders() const;

    // Stores every state, ends a running scan (its child too), unloads
    // everything (a plug-in that stopped answering is left where it hangs,
    // never waited for) and removes the crash journal; from then on nothing
    // is loaded, stored or scanned.
    void shutdown();

    // What the strip of `owner` is to show of its plug-ins, in key order.
    std::vector<std::string> noticesFor(const std::string& owner) const;
    // The plug-ins held after a crash; releaseHolds lets them run again.
    PluginHolds& holds() { return holds_; }
    const PluginHolds& holds() const { return holds_; }
    void releaseHolds();
    Store& store() const { return store_; }
    // What asks the engine for its plug-ins again (the module sets it).
    void setMixRebuild(std::function<void()> rebuild) { mixRebuild_ = std::move(rebuild); }

    // One step of the 33 ms timer: parameters pumped, states stored about
    // 1 s after the last edit (at most 5 s after the first), retired
    // instances released every 30 ticks.
    void tick();
    std::size_t instanceCount() const { return instances_.size(); }
    std::size_t retiredCount() const { return retired_.size(); }

Q_SIGNALS:
    void scanStarted();
    void scanFinished();

private:
    struct DirtyMark {
        int firstTick = 0;
        int lastTick = 0;
    };

    // A state text decoded beside the GUI thread, for the slot's key.
    struct DecodedState {
        SharedText text;
        std::optional<StateParts> parts;
        std::string fault;  // why there are no parts
    };

    void pruneInstances();
    void retire(const std::string& owner, const std::string& slotId);
    void onScanFinished(std::vector<ModuleRecord> results);
    std::shared_ptr<VstPlugin> load(const std::string& key, const std::string& owner, const PluginSlot& slot);
    // Gives a running instance the slot's new state text, or starts its decoding.
    void applySlotState(const std::string& key, VstPlugin& plugin, const SharedText& text);
    void decodeBeside(const std::string& key, const SharedText& text);
    void decoded(const std::string& key, DecodedState state);
    void storeStateNow(const std::string& owner, const std::string& slotId);
    // The text into the slots when it differs from what the instance stored.
    void commitState(const std::string& owner, const std::string& slotId, VstPlugin& plugin, SharedText text);
    void setNotice(const std::string& key, std::string text);
    void noteStateFault(const std::string& key, VstPlugin& plugin);
    void noteProcessFaults();

    Store& store_;
    std::map<std::string, std::shared_ptr<VstPlugin>> instances_;
    std::map<std::string, std::string> failedLoads_;  // instance key: "<path>|<uid>" of the load that failed
    // Held slots the scan does not resolve: instance key to the slot's
    // "<path>|<uid>" and why, until the next scan.
    std::map<std::string, std::pair<std::string, std::string>> heldSlots_;
    std::vector<std::shared_ptr<VstPlugin>> retired_;
    std::map<std::string, DirtyMark> dirtyMarks_;
    std::vector<ModuleRecord> records_;
    std::map<std::string, SharedText> decoding_;     // instance key: the text being decoded
    std::map<std::string, DecodedState> decodedStates_;  // decoded before the instance loads
    std::map<std::string, std::string> notices_;     // instance key: what its strip shows
    PluginHolds holds_;
    bool cacheRead_ = false;  // the scan cache is read by the first scan's worker
    bool scanning_ = false;
    bool rescanPending_ = false;
    bool rescanForce_ = false;
    bool shuttingDown_ = false;
    QTimer timer_;
    int ticks_ = 0;
    QPointer<QThread> scanThread_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> mixRebuild_;
};

}  // namespace kvn::vst
