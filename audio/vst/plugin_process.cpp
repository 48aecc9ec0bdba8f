// The processing side of a plug-in: the mix thread hands each block to the
// plug-in's process thread under a watch (process_watch.h), which runs it in
// place, in chunks of at most 1024 frames, with the parameter edits of the
// edit ring. Nothing here allocates; only the watch waits, within its budget.
#include "audio/vst/crash_journal.h"
#include "audio/vst/vst_plugin_impl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kvn::vst {

using namespace vst3;

namespace {

constexpr uint32 kContextState = ProcessContext::kPlaying | ProcessContext::kSystemTimeValid |
                                 ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                                 ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid |
                                 ProcessContext::kContTimeValid;
static_assert(kContextState == 0x22F02);
constexpr double kTempo = 120.0;

uint64 allChannels(int32 count) { return count >= 64 ? ~uint64(0) : (uint64(1) << count) - 1; }

// Digital silence: every sample equal to 0.0 (a NaN is not).
bool silent(const float* left, const float* right, int32 n)
{
    for (int32 i = 0; i < n; ++i)
        if (!(left[i] == 0.0f) || !(right[i] == 0.0f))
            return false;
    return true;
}

void fillInput(AudioBusBuffers& bus, bool main, const float* left, const float* right, int32 n)
{
    const int32 channels = bus.numChannels;
    if (!main || channels <= 0 || !bus.channelBuffers32) {
        for (int32 c = 0; c < channels && bus.channelBuffers32; ++c)
            std::fill_n(bus.channelBuffers32[c], n, 0.0f);
        bus.silenceFlags = allChannels(channels);
        return;
    }
    if (channels >= 2) {
        std::copy_n(left, n, bus.channelBuffers32[0]);
        std::copy_n(right, n, bus.channelBuffers32[1]);
        for (int32 c = 2; c < channels; ++c)
            std::fill_n(bus.channelBuffers32[c], n, 0.0f);
    } else {
        float* mono = bus.channelBuffers32[0];
        for (int32 i = 0; i < n; ++i)
            mono[i] = (left[i] + right[i]) * 0.5f;
    }
    bus.silenceFlags = silent(left, right, n) ? allChannels(channels) : 0;
}

}  // namespace

void VstPlugin::process(float* left, float* right, int frames)
{
    if (ProcessWatch* watch = impl_->watch.get())
        watch->run(left, right, frames);
}

void VstPlugin::Impl::processBlock(float* left, float* right, int frames)
{
    const CrashJournal::Call call(journalEntry.load(std::memory_order_relaxed));
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock() || !active)
        return;  // busy elsewhere, or not running: the block stays dry
    if (!processing) {
        processor->setProcessing(true);
        processing = true;
    }
    while (frames > 0) {
        const int32 n = std::min(frames, kMostBlock);
        processChunk(left, right, n);
        left += n;
        right += n;
        frames -= n;
    }
}

void VstPlugin::Impl::processChunk(float* left, float* right, int32 n)
{
    for (int32 b = 0; b < processData.numInputs; ++b)
        fillInput(processData.inputs[b], b == mainInput, left, right, n);
    for (int32 b = 0; b < processData.numOutputs; ++b)
        processData.outputs[b].silenceFlags = 0;
    processData.numSamples = n;

    // Edits of one parameter at one offset take one point (the newest); when
    // every queue is taken the rest stay in the ring for the next chunk.
    inputChanges.clearQueue();
    for (ParamPoint point; editRing.peek(point); editRing.drop()) {
        int32 index = 0;
        IParamValueQueue* queue = inputChanges.addParameterData(point.id, index);
        if (!queue)
            break;
        queue->addPoint(0, point.value, index);
    }
    outputChanges.clearQueue();
    inputEvents.clear();
    outputEvents.clear();

    const double quarters = double(samplePosition) / kSampleRate * kTempo / 60.0;
    context.state = kContextState;
    context.sampleRate = kSampleRate;
    context.projectTimeSamples = samplePosition;
    context.continousTimeSamples = samplePosition;
    context.systemTime =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    context.projectTimeMusic = quarters;
    context.barPositionMusic = std::floor(quarters * 0.25) * 4.0;
    context.tempo = kTempo;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    processData.processContext = &context;
    processData.inputParameterChanges = &inputChanges;
    processData.outputParameterChanges = &outputChanges;
    processData.inputEvents = &inputEvents;
    processData.outputEvents = &outputEvents;

    if (processor->process(processData) == kResultOk && mainOutput >= 0 && mainOutput < processData.numOutputs) {
        const AudioBusBuffers& out = processData.outputs[mainOutput];
        if (out.numChannels >= 2) {
            std::copy_n(out.channelBuffers32[0], n, left);
            std::copy_n(out.channelBuffers32[1], n, right);
        } else if (out.numChannels == 1) {
            std::copy_n(out.channelBuffers32[0], n, left);
            std::copy_n(out.channelBuffers32[0], n, right);
        }
    }

    for (int32 q = 0; q < outputChanges.getParameterCount(); ++q) {
        IParamValueQueue* queue = outputChanges.getParameterData(q);
        int32 offset = 0;
        ParamValue value = 0;
        if (queue && queue->getPointCount() > 0 && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            outputRing.push({queue->getParameterId(), value});  // a full ring drops it
    }
    samplePosition += n;
}

void VstPlugin::Impl::queueEdit(ParamID param, double value)
{
    if (!editOverflow.empty() || !editRing.push({param, value}))
        editOverflow[param] = value;
    dirty = true;
}

}  // namespace kvn::vst
