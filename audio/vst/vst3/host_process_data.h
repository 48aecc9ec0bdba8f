#pragma once
// The process call's data as the host owns it: one AudioBusBuffers per
// audio bus of a component, each channel with a zeroed buffer of its own,
// all allocated by prepare() so that processing allocates nothing.
#include "audio/vst/vst3/processor.h"

#include <vector>

namespace kvn::vst3 {

class HostProcessData : public ProcessData {
public:
    HostProcessData();
    HostProcessData(const HostProcessData&) = delete;
    HostProcessData& operator=(const HostProcessData&) = delete;

    // Buses and channel counts as the component reports them now (after
    // its arrangements are set); buffers of `bufferSamples` samples of the
    // symbolic size. False when a bus cannot be described, or there are
    // more than 64 buses a direction or 256 channels a bus.
    bool prepare(IComponent& component, int32 bufferSamples, int32 symbolicSampleSize);
    void unprepare();
    int32 bufferSamples() const { return bufferSamples_; }

private:
    struct Channels {
        std::vector<float*> pointers32;
        std::vector<double*> pointers64;
        std::vector<std::vector<float>> samples32;
        std::vector<std::vector<double>> samples64;
    };
    bool prepareBuses(IComponent& component, BusDirection direction, std::vector<AudioBusBuffers>& buses,
                      std::vector<Channels>& channels);

    std::vector<AudioBusBuffers> inputBuses_;
    std::vector<AudioBusBuffers> outputBuses_;
    std::vector<Channels> inputChannels_;
    std::vector<Channels> outputChannels_;
    int32 bufferSamples_ = 0;
};

}  // namespace kvn::vst3
