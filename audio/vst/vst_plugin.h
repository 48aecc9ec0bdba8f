#pragma once
// One class of a VST3 module, named by a chain slot, as an effect of a
// strip's or bus's chain: stereo 32-bit float at 48 kHz, processed in place
// on the mix thread. Parameter values cross between the GUI thread and the
// mix thread only through two lock-free rings; the one processing lock is
// only tried by the mix thread (a busy lock leaves the block dry) and held by
// the GUI thread for set-up, activation, restarts, state loading and
// unloading. Held by shared pointers only (the plug-in manager owns them).
//
// Threads: process on the mix thread; name on any; everything else on the
// GUI thread.
#include "audio/audio_plugin.h"
#include "audio/vst/process_watch.h"
#include "model/shared_text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QByteArray;
class QString;
class QWidget;

namespace kvn {
struct PluginSlot;
}
namespace kvn::vst3 {
class IEditController;
}

namespace kvn::vst {

struct StateParts;

// One parameter of the controller, as the generic editor and VstDump show it.
struct ParamInfo {
    std::uint32_t id = 0;
    std::string title;    // UTF-8
    std::string units;
    std::string display;  // the controller's text for `value`; empty when it gives none
    double value = 0.0;   // normalised
    double defaultValue = 0.0;
    std::int32_t stepCount = 0;  // 0 continuous, 1 toggle, more: discrete steps
    bool readOnly = false;
    bool hidden = false;
    bool list = false;
    bool bypass = false;
};

class VstPlugin : public AudioPlugin, public std::enable_shared_from_this<VstPlugin> {
public:
    class Impl;

    // Loads, sets up and activates the slot's class for the chain `owner`;
    // null with one error text (see vst_plugin.cpp) on failure.
    static std::shared_ptr<VstPlugin> load(const std::string& owner, const PluginSlot& slot, std::string* error);
    ~VstPlugin() override;
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    // Mix thread. Planar stereo in place, handed to the plug-in's process
    // thread and waited for only within the block's budget (a late block
    // stays dry; a plug-in that stops answering is bypassed for good).
    void process(float* left, float* right, int frames) override;
    // The editor window, opened or brought to the front; closed.
    void showEditor() override;
    void closeEditor() override;
    std::string name() const override;
    // The state text (state_blob.h); while nothing is loaded, storedState.
    std::string saveState() override;
    // Gives the plug-in a state text; neither marks it dirty nor changes
    // storedState. A text that is no state (past the cap, not Base64, a
    // component part past its end) or one the plug-in refuses is logged and
    // kept as the reason takeStateFault gives.
    void loadState(const std::string& state) override;
    // saveState's halves: the blob of the plug-in's state now (none while it
    // is not loaded, and for a state past the cap, which is logged), and
    // giving the plug-in the parts of a decoded text.
    std::optional<QByteArray> stateBlobNow();
    void applyState(const StateParts& parts);
    // Logs that a state was refused and keeps the reason for takeStateFault.
    void refuseState(const std::string& fault);
    // Why the last state given was refused; empty when it was not. Clears it.
    std::string takeStateFault();

    // Stops and releases the plug-in; also the destructor's first step. A
    // plug-in whose process thread never came back from a call is left as it
    // is (nothing of it is released) and counts as unloaded.
    void unload();
    // Why the plug-in was given up on the mix thread's side; None while it answers.
    ProcessWatch::Fault processFault() const;
    // Lowers the process thread of a plug-in given up to idle priority.
    void demoteProcessThread();
    // The plug-in's entry in the crash journal (crash_journal.h); -1: none.
    // Unload removes it.
    void setJournalEntry(int entry);
    int journalEntry() const;
    // The watch's budget and patience for plug-ins loaded from now on.
    static void setProcessLimits(ProcessWatch::Limits limits);
    // Reported values to the controller, overflowed edits into the edit ring.
    void pumpParameters();
    // Whether the state may have changed since the last call.
    bool takeDirty();
    int latency() const;
    bool isEditorOpen() const;
    QWidget* editorWindow() const;

    std::vector<ParamInfo> parameters() const;
    // Clamps to 0..1, tells the controller and queues the value for the
    // processor; false without controller.
    bool setParameter(std::uint32_t id, double value);
    std::string parameterText(std::uint32_t id, double value) const;
    double parameterValue(std::uint32_t id) const;

    // The controller's own view in a window of ours, else the generic editor
    // (editor_window.cpp); `onClosed` runs once when the window goes.
    QWidget* openEditorWindow(vst3::IEditController* controller, const QString& title, std::function<void()> onClosed);

    // Open to the plug-in manager.
    std::string owner;        // the chain's owner key
    std::string id;           // the slot's id
    std::string path;         // the module path loaded from
    std::string uid;          // the class id, 32 upper-case digits
    std::string vendor;
    SharedText storedState;  // the state text last applied or stored
    std::function<void()> onEditorClosed;

    Impl& impl() { return *impl_; }

private:
    VstPlugin(std::string owner, std::string id);

    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::string stateFault_;
    static ProcessWatch::Limits processLimits_;
};

}  // namespace kvn::vst
