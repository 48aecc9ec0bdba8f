#pragma once
// The live plug-in behind a VstPlugin: the module, the provider, component,
// processor and controller, the processing lock and what one process call
// is handed. Only the wrapper's own files include this.
#include "audio/vst/component_handler.h"
#include "audio/vst/param_ring.h"
#include "audio/vst/process_watch.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst3/component.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/event_list.h"
#include "audio/vst/vst3/host_process_data.h"
#include "audio/vst/vst3/parameter_changes.h"
#include "audio/vst/vst3/plug_provider.h"
#include "audio/vst/vst3/processor.h"
#include "audio/vst/vst3/ref.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace kvn::vst {

inline constexpr vst3::int32 kMostBlock = 1024;   // frames per process call
inline constexpr double kSampleRate = 48000.0;
// The longest the GUI thread waits for the processing lock: a process call
// takes far less unless the plug-in hangs.
inline constexpr std::chrono::milliseconds kGuiLockWait{100};

class VstPlugin::Impl {
public:
    explicit Impl(VstPlugin& owner) : owner(&owner) {}

    // With `mutex` held. False with the reason in `error` (when given).
    bool configure(std::string* error);
    void activate();
    // The process thread (process_watch.h): one block, when `mutex` is free.
    void processBlock(float* left, float* right, int frames);
    // The process thread, with `mutex` held: one chunk of at most kMostBlock frames.
    void processChunk(float* left, float* right, vst3::int32 frames);
    // Whether the GUI thread may call into the plug-in: loaded, still
    // answering, not left to a call that never returned.
    bool live() const;
    // GUI thread: `mutex`, unless the plug-in no longer answers or holds it
    // past kGuiLockWait (then false: the caller leaves the plug-in alone).
    bool lockForGui(std::unique_lock<std::mutex>& lock);
    // GUI thread: what restartComponent asked for (takes `mutex`).
    void restart(vst3::int32 flags);
    // GUI thread: an edit for the processor; overflows keep the newest value.
    void queueEdit(vst3::ParamID id, double value);

    VstPlugin* owner;
    std::shared_ptr<vst3::Module> module;
    std::unique_ptr<vst3::PlugProvider> provider;
    vst3::Ref<vst3::IComponent> component;
    vst3::Ref<vst3::IAudioProcessor> processor;
    vst3::Ref<vst3::IEditController> controller;
    vst3::Ref<ComponentHandler> handler;
    bool singleComponent = false;

    std::mutex mutex;
    std::unique_ptr<ProcessWatch> watch;  // made at load; stopped, not destroyed, at unload
    std::atomic<int> journalEntry{-1};     // crash_journal.h
    bool abandoned = false;                // left to a call that never returned: never released
    bool active = false;
    bool processing = false;
    vst3::HostProcessData processData;
    vst3::ProcessContext context{};
    vst3::ParameterChanges inputChanges;
    vst3::ParameterChanges outputChanges;
    vst3::EventList inputEvents{50};
    vst3::EventList outputEvents{50};
    vst3::int32 mainInput = -1;
    vst3::int32 mainOutput = -1;
    vst3::int64 samplePosition = 0;
    std::atomic<vst3::int32> latency{0};

    ParamRing editRing;
    ParamRing outputRing;
    std::map<vst3::ParamID, double> editOverflow;  // GUI thread only
    std::atomic<bool> dirty{false};
    QPointer<QWidget> editor;
};

}  // namespace kvn::vst
