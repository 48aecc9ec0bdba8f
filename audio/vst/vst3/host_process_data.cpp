/*
 * Builds the pointer structure a process call needs on top of memory owned by the host.
 * ProcessData points to the bus arrays, each bus to an array of channel pointers, and each of
 * those to a sample vector. prepare() discards the old structure, builds inputs and then outputs,
 * and publishes the pointers last; a failure returns everything to the empty state.
 */
#include "audio/vst/vst3/host_process_data.h"

#include <algorithm>
#include <cstring>

namespace kvn::vst3 {

namespace {
// A plug-in's bus and channel counts are its own word: beyond these it is
// not hosted rather than given all memory.
constexpr int32 kMostBuses = 64;
// With 64 buses this allows 16384 channels a direction; at 1024 float samples each, that is 64
// MiB.
constexpr int32 kMostChannels = 256;
}  // namespace

HostProcessData::HostProcessData() { unprepare(); }

void HostProcessData::unprepare()
{
    // Clears just the ProcessData part, as the vectors of this class must not be overwritten
    // bytewise. Since prepare() starts here too, whatever a caller set in ProcessData, the process
    // mode included, has to be set again after it.
    std::memset(static_cast<ProcessData*>(this), 0, sizeof(ProcessData));
    processMode = kRealtime;
    symbolicSampleSize = kSample32;
    inputBuses_.clear();
    outputBuses_.clear();
    inputChannels_.clear();
    outputChannels_.clear();
    bufferSamples_ = 0;
}

bool HostProcessData::prepareBuses(IComponent& component, BusDirection direction,
                                   std::vector<AudioBusBuffers>& buses, std::vector<Channels>& channels)
{
    // A negative count is taken as no buses.
    const int32 count = std::max(component.getBusCount(kAudio, direction), 0);
    if (count > kMostBuses)
        return false;
    buses.assign(std::size_t(count), AudioBusBuffers{});
    // Sized in full before the loop, because the buses keep pointers into these elements and
    // growing the vector later could move them.
    channels.assign(std::size_t(count), Channels{});
    for (int32 i = 0; i < count; ++i) {
        BusInfo info{};
        if (component.getBusInfo(kAudio, direction, i, info) != kResultOk || info.channelCount < 0 ||
            info.channelCount > kMostChannels)
            return false;
        const auto n = std::size_t(info.channelCount);
        Channels& c = channels[std::size_t(i)];
        if (symbolicSampleSize == kSample64) {
            c.samples64.assign(n, std::vector<double>(std::size_t(bufferSamples_), 0.0));
            // The sample vectors are all in place by now, so their data pointers stay put. A
            // stereo bus of 512 samples gets two vectors of 512 and two pointers.
            for (auto& s : c.samples64)
                c.pointers64.push_back(s.data());
            // Read after the loop above, since push_back may move the pointer array. A bus without
            // channels gets null.
            buses[std::size_t(i)].channelBuffers64 = n ? c.pointers64.data() : nullptr;
        } else {
            c.samples32.assign(n, std::vector<float>(std::size_t(bufferSamples_), 0.0f));
            for (auto& s : c.samples32)
                c.pointers32.push_back(s.data());
            buses[std::size_t(i)].channelBuffers32 = n ? c.pointers32.data() : nullptr;
        }
        buses[std::size_t(i)].numChannels = info.channelCount;
    }
    return true;
}

bool HostProcessData::prepare(IComponent& component, int32 bufferSamples, int32 sampleSize)
{
    unprepare();
    // Must precede prepareBuses, which reads the sample size and buffer length to choose and size
    // the buffers; a size other than kSample64 gets float buffers.
    symbolicSampleSize = sampleSize;
    bufferSamples_ = std::max(bufferSamples, 0);
    if (!prepareBuses(component, kInput, inputBuses_, inputChannels_) ||
        !prepareBuses(component, kOutput, outputBuses_, outputChannels_)) {
        // Also drops inputs already built when the outputs fail.
        unprepare();
        return false;
    }
    symbolicSampleSize = sampleSize;
    numInputs = int32(inputBuses_.size());
    numOutputs = int32(outputBuses_.size());
    inputs = numInputs ? inputBuses_.data() : nullptr;
    outputs = numOutputs ? outputBuses_.data() : nullptr;
    return true;
}

}  // namespace kvn::vst3
