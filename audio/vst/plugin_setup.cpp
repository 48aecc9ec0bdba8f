// Setting a plug-in up for the mix (stereo main buses, 32-bit float, at most
// 1024 frames at 48 kHz), activating it, and restarting it when it asks.
#include "audio/vst/vst_plugin_impl.h"

#include "app/log.h"

#include <algorithm>
#include <vector>

namespace kvn::vst {

using namespace vst3;

namespace {

constexpr int32 kMostParameterQueues = 16384;

// Reads the buses of one direction: the first main bus becomes the main
// bus, arranged as stereo; the others keep the arrangement read.
void readBuses(IComponent& component, IAudioProcessor& processor, BusDirection direction,
               std::vector<SpeakerArrangement>& arrangements, int32& mainBus)
{
    for (int32 i = 0; i < int32(arrangements.size()); ++i) {
        BusInfo info{};
        component.getBusInfo(kAudio, direction, i, info);
        SpeakerArrangement arrangement = 0;
        processor.getBusArrangement(direction, i, arrangement);
        if (info.busType == kMain && mainBus == -1) {
            mainBus = i;
            arrangement = arrangement::kStereo;
        }
        arrangements[std::size_t(i)] = arrangement;
    }
}

void activateBuses(IComponent& component, BusDirection direction, int32 count, int32 mainBus)
{
    for (int32 i = 0; i < count; ++i)
        component.activateBus(kAudio, direction, i, i == mainBus);
}

}  // namespace

bool VstPlugin::Impl::configure(std::string* error)
{
    const auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    const int32 nIn = std::max(component->getBusCount(kAudio, kInput), 0);
    const int32 nOut = std::max(component->getBusCount(kAudio, kOutput), 0);
    std::vector<SpeakerArrangement> ins(std::size_t(nIn), 0);
    std::vector<SpeakerArrangement> outs(std::size_t(nOut), 0);
    mainInput = -1;
    mainOutput = -1;
    readBuses(*component, *processor, kInput, ins, mainInput);
    readBuses(*component, *processor, kOutput, outs, mainOutput);
    if (mainInput == -1 && nIn > 0)
        mainInput = 0;
    if (mainOutput == -1) {
        if (nOut == 0)
            return fail("The plugin has no audio output");
        mainOutput = 0;
    }

    if (processor->setBusArrangements(ins.data(), nIn, outs.data(), nOut) != kResultOk) {
        if (mainInput >= 0)
            ins[std::size_t(mainInput)] = arrangement::kMono;
        outs[std::size_t(mainOutput)] = arrangement::kMono;
        processor->setBusArrangements(ins.data(), nIn, outs.data(), nOut);
    }
    activateBuses(*component, kInput, nIn, mainInput);
    activateBuses(*component, kOutput, nOut, mainOutput);

    if (processor->canProcessSampleSize(kSample32) != kResultOk)
        return fail("The plugin does not support 32-bit float processing");
    ProcessSetup setup{kRealtime, kSample32, kMostBlock, kSampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
        return fail("setupProcessing failed");
    // Bus buffers for every channel of every bus, allocated here so that the
    // mix thread allocates nothing; a component whose buses cannot be
    // described (or are absurdly many) is not hosted.
    if (!processData.prepare(*component, kMostBlock, kSample32))
        return fail("setupProcessing failed");
    processData.processMode = kRealtime;
    // One queue per parameter (a count the plug-in gives, so bounded).
    const int32 params = std::clamp(controller ? controller->getParameterCount() : 0, 16, kMostParameterQueues);
    inputChanges.setMaxParameters(params);
    outputChanges.setMaxParameters(params);
    return true;
}

void VstPlugin::Impl::activate()
{
    if (active)
        return;
    // A component that refuses is not processed (its blocks stay dry), not
    // driven regardless.
    if (component->setActive(true) != kResultOk) {
        logWarning(QStringLiteral("VST3: %1 could not be activated").arg(QString::fromStdString(owner->name())));
        return;
    }
    latency = int32(processor->getLatencySamples());
    active = true;
    processing = false;
}

void VstPlugin::Impl::restart(int32 flags)
{
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    if (!live() || !lockForGui(lock))
        return;
    if (active) {
        if (processing)
            processor->setProcessing(false);
        component->setActive(false);
        active = false;
        processing = false;
    }
    if (flags & (kReloadComponent | kIoChanged))
        configure(nullptr);
    activate();
    logInfo(QStringLiteral("VST3: %1 restarted, latency %2 samples")
                .arg(QString::fromStdString(owner->name()))
                .arg(latency.load()));
}

}  // namespace kvn::vst
