// What sources report about their signal, their end and their list item.
// The callbacks run on the producers' threads: they copy what they get and
// queue the work to the GUI thread, addressing the input by its key, so a
// report that arrives after its input went changes nothing.
#include "engine/running_sources.h"

#include "engine/triggers.h"

#include "model/input_kinds.h"
#include "model/store.h"
#include "sources/source.h"

#include <QMetaObject>
#include <mutex>

namespace kvn {

namespace {
void applyInfo(InputState& input, const SourceInfo& info)
{
    if (info.duration)
        input.duration = *info.duration;
    if (info.width != 0) {
        input.width = info.width;
        if (info.height != 0)
            input.height = info.height;
    }
    if (info.fps > 0)
        input.fps = info.fps;
    if (info.interlaced) {
        if (*info.interlaced != input.interlaced)
            input.deinterlace = *info.interlaced;
        input.interlaced = *info.interlaced;
    }
    if (info.audioChannels)
        input.audioSourceChannels = *info.audioChannels;
    if (info.error)
        input.error = *info.error;
    else if (info.clearError)
        input.error.reset();
    const SoundReport sound = inputKind(input.type).soundReport;
    if (info.hasAudio && sound == SoundReport::Followed)
        input.hasAudio = *info.hasAudio;
    if (sound == SoundReport::Always)
        input.hasAudio = true;
}
}  // namespace

// The lock is held only while a report is posted, never while one is applied.
struct RunningSources::ReportGate {
    std::mutex mutex;
    bool open = true;

    template <class F> void post(QObject* context, F&& report)
    {
        std::lock_guard lock(mutex);
        if (open)
            QMetaObject::invokeMethod(context, std::forward<F>(report), Qt::QueuedConnection);
    }
    void close()
    {
        std::lock_guard lock(mutex);
        open = false;
    }
};

void RunningSources::installReports(Source& source, const std::string& key)
{
    // Any thread.
    auto gate = std::make_shared<ReportGate>();
    gates_[key] = gate;
    source.onInfo = [this, gate, key](const SourceInfo& info) {
        gate->post(&reports_, [this, key, info] { applySourceInfo(key, info); });
    };
    source.onCompleted = [this, gate, key] { gate->post(&reports_, [this, key] { completed(key); }); };
    source.onIndex = [this, gate, key](int index) {
        gate->post(&reports_, [this, key, index] { applySourceIndex(key, index); });
    };
}

void RunningSources::closeReports(const std::string& key)
{
    if (const auto gate = gates_.find(key); gate != gates_.end()) {
        gate->second->close();
        gates_.erase(gate);
    }
}

void RunningSources::setTrouble(const std::string& key, const std::string& text)
{
    if (text.empty())
        troubles_.erase(key);
    else
        troubles_[key] = text;
}

void RunningSources::applySourceInfo(const std::string& key, const SourceInfo& info)
{
    const InputState* input = store_.inputByKey(key);
    if (!input)
        return;
    // One that cannot play shows Play, and Play opens it again.
    if (info.stopped && playState(*input) == PlayState::Running)
        pause(key);
    if (info.error)
        setTrouble(key, *info.error);
    else if (info.clearError)
        setTrouble(key, {});
    store_.patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs)
                if (input.key == key) {
                    applyInfo(input, info);
                    return;
                }
        },
        false);
    audioChanged_();
}

void RunningSources::applySourceIndex(const std::string& key, int index)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || input->selectedIndex == index)
        return;
    store_.patch(
        [&](ProductionState& show) {
            for (InputState& each : show.inputs)
                if (each.key == key)
                    each.selectedIndex = index;
        },
        true);
}

// The end of a source's playback.
void RunningSources::completed(const std::string& key)
{
    if (const InputState* input = store_.inputByKey(key); input && !input->loop) {
        store_.patch(
            [&](ProductionState& show) {
                for (InputState& each : show.inputs)
                    if (each.key == key)
                        setPlayState(each, PlayState::Completed);
            },
            false);
    }
    triggers_.fireTriggers(key, "OnCompletion");
}

}  // namespace kvn
