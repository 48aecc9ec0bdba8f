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

void RunningSources::installReports(Source& source, const std::string& key)
{
    // Any thread.
    source.onInfo = [this, key](const SourceInfo& info) {
        QMetaObject::invokeMethod(&reports_, [this, key, info] { applySourceInfo(key, info); }, Qt::QueuedConnection);
    };
    source.onCompleted = [this, key] {
        QMetaObject::invokeMethod(&reports_, [this, key] { completed(key); }, Qt::QueuedConnection);
    };
    source.onIndex = [this, key](int index) {
        QMetaObject::invokeMethod(&reports_, [this, key, index] { applySourceIndex(key, index); }, Qt::QueuedConnection);
    };
}

void RunningSources::applySourceInfo(const std::string& key, const SourceInfo& info)
{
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
