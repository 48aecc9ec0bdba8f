/*
 * Turns the description that plugin() returns into a complete VST3 module. GetPluginFactory hands
 * out one shared Factory, whose createInstance makes Processor and Controller objects, and both
 * read the description again whenever they need a name, bus, parameter or hook. Each object keeps
 * its own normalized values in the order of the described parameters. The two never message each
 * other, so values pass between them only through the host, as state streams or parameter changes.
 * Within a block the order is parameter changes, then sound, then meters.
 */
#include "plugin_kit.h"

#include "audio/vst/vst3/factory.h"
#include "audio/vst/vst3/messages.h"
#include "audio/vst/vst3/parameters.h"
#include "audio/vst/vst3/ref.h"
#include "audio/vst/vst3/stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvn::testplug {

namespace {

// N comes from the destination array, so text that is too long is cut to fit and still ends in a
// zero. A null text gives an empty string.
template <std::size_t N>
void copyText(char8 (&out)[N], const char* text)
{
    std::snprintf(out, N, "%s", text ? text : "");
}

// Widens byte by byte and does not decode UTF-8. The capacity counts the terminating zero, so 128
// leaves room for 127 characters, and it must be at least 1 because the terminator is written even
// for a null text.
void copyUtf16(char16* out, std::size_t capacity, const char* text)
{
    std::size_t i = 0;
    // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, where a
    // signed char would give 0xFFE9.
    for (; text && text[i] && i + 1 < capacity; ++i)
        out[i] = char16(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// Overload for 16-bit fields. The type of the destination field picks it, which lets the class
// info templates below fill narrow and wide records with the same lines.
template <std::size_t N>
void copyText(char16 (&out)[N], const char* text)
{
    copyUtf16(out, N, text);
}

// Starting values in the order of the described parameters. Processor and Controller each call
// this for a copy of their own, so they begin equal and may then drift apart until the host passes
// values on.
std::vector<double> defaults()
{
    std::vector<double> values;
    for (const ParamDesc& p : plugin().params)
        values.push_back(p.defaultValue);
    return values;
}

// Maps a parameter id to its position in the values, or -1 if it is unknown. Ids and positions
// differ: in the zoo plug-in "Gain" has id 9 and position 8.
int indexOf(ParamID id)
{
    const auto& params = plugin().params;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].id == id)
            return int(i);
    return -1;
}

// States: the parameter count, then one double per parameter.
tresult writeValues(IBStream* stream, const std::vector<double>& values)
{
    if (!stream)
        return kInvalidArgument;
    int32 count = int32(values.size());
    stream->write(&count, sizeof count, nullptr);
    for (double v : values)
        stream->write(&v, sizeof v, nullptr);
    return kResultOk;
}

// Accepts states of another length. With five parameters, a stored count of 3 replaces the first
// three and leaves the last two as they are, while a count of 9 reads five and ignores the rest.
tresult readValues(IBStream* stream, std::vector<double>& values)
{
    if (!stream)
        return kInvalidArgument;
    int32 count = 0;
    int32 got = 0;
    if (stream->read(&count, sizeof count, &got) != kResultOk || got != int32(sizeof count))
        return kResultFalse;
    // Reads into a copy, so a stream that ends early leaves the caller's values untouched rather
    // than half replaced.
    std::vector<double> read = values;
    for (int32 i = 0; i < count && std::size_t(i) < read.size(); ++i)
        if (stream->read(&read[std::size_t(i)], sizeof(double), &got) != kResultOk || got != int32(sizeof(double)))
            return kResultFalse;
    values = read;
    return kResultOk;
}

// Bus indices count within one media type and direction, in the order described. The side-chain
// plug-in's "Sidechain" is input 1, and its "Output" is output 0 although it stands third in the
// list. The pointers refer into the description's own vector, so they hold only while that vector
// is unchanged.
std::vector<const BusDesc*> busesOf(MediaType media, BusDirection direction)
{
    std::vector<const BusDesc*> out;
    for (const BusDesc& b : plugin().buses)
        if (b.media == media && b.direction == direction)
            out.push_back(&b);
    return out;
}

// Beyond two channels this sets the lowest bits, one per channel: 4 channels give (1 << 4) - 1 =
// 15, which has four bits set and so also meets the bit count in setBusArrangements.
SpeakerArrangement arrangementOf(int32 channels)
{
    return channels == 1 ? arrangement::kMono : channels == 2 ? arrangement::kStereo : (uint64(1) << channels) - 1;
}

// The audio half. Its values change in two ways, through setState and through the parameter
// changes that come with a block. The connection point accepts a peer but neither keeps it nor
// sends it anything.
class Processor : public RefCounted<IComponent, IAudioProcessor, IConnectionPoint> {
public:
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }

    tresult getControllerClassId(TUID classId) override
    {
        // kResultFalse tells the host that there is no separate controller class to create.
        if (plugin().controllerId == Uid{})
            return kResultFalse;
        std::memcpy(classId, plugin().controllerId.data(), 16);
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection dir) override { return int32(busesOf(type, dir).size()); }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        const auto buses = busesOf(type, dir);
        if (index < 0 || std::size_t(index) >= buses.size())
            return kInvalidArgument;
        const BusDesc& b = *buses[std::size_t(index)];
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = b.channels;
        copyUtf16(bus.name, 128, b.name);
        bus.busType = b.type;
        // Only main buses are marked active by default; an auxiliary bus such as a side-chain is
        // left for the host to activate.
        bus.flags = b.type == kMain ? uint32(BusInfo::kDefaultActive) : 0u;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    // Only activation can be refused; deactivating succeeds in either case.
    tresult setActive(TBool state) override { return state && plugin().refusesActivation ? kResultFalse : kResultOk; }
    tresult setState(IBStream* state) override { return readValues(state, values_); }
    tresult getState(IBStream* state) override { return writeValues(state, values_); }

    // Only the arrangements the buses have.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override
    {
        const auto ins = busesOf(kAudio, kInput);
        const auto outs = busesOf(kAudio, kOutput);
        // A negative count turns into a huge unsigned number here and fails the comparison, so the
        // loops below never see one.
        if (std::size_t(numIns) != ins.size() || std::size_t(numOuts) != outs.size())
            return kResultFalse;
        // Compares the number of speakers, not which ones they are: a stereo arrangement has two
        // bits set and fails against the mono plug-in's single channel. Nothing is stored, since
        // an accepted arrangement has the channel counts the buses already have.
        for (int32 i = 0; i < numIns; ++i)
            if (std::popcount(inputs[i]) != ins[std::size_t(i)]->channels)
                return kResultFalse;
        for (int32 i = 0; i < numOuts; ++i)
            if (std::popcount(outputs[i]) != outs[std::size_t(i)]->channels)
                return kResultFalse;
        return kResultOk;
    }
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        const auto buses = busesOf(kAudio, dir);
        if (index < 0 || std::size_t(index) >= buses.size())
            return kInvalidArgument;
        arr = arrangementOf(buses[std::size_t(index)]->channels);
        return kResultOk;
    }
    // The processing code touches only channelBuffers32, so 64-bit samples must be refused here
    // and in setupProcessing.
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    // Worked out anew from the current values at each call. In the restart plug-in a "Latency" of
    // 0.5 gives 500 samples as soon as the value has been applied.
    uint32 getLatencySamples() override { return plugin().latency ? plugin().latency(values_) : 0; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        applyChanges(data.inputParameterChanges);
        if (plugin().process)
            plugin().process(data, values_);
        else
            copyMainBus(data);
        reportReadOnly(data);
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override { return other ? kResultOk : kInvalidArgument; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    // Only the last point of each queue counts, and it holds for the whole block; sample offsets
    // are ignored, so there is no ramp inside a block.
    void applyChanges(IParameterChanges* changes)
    {
        if (!changes)
            return;
        for (int32 q = 0; q < changes->getParameterCount(); ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            // A null queue and an unknown id both end up as -1, which keeps the condition below
            // from touching the queue or the values.
            const int i = queue ? indexOf(queue->getParameterId()) : -1;
            int32 offset = 0;
            double value = 0;
            if (i >= 0 && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                values_[std::size_t(i)] = value;
        }
    }
    // Read-only parameters are meters: the main input's peak of the block,
    // reported when it changed.
    void reportReadOnly(ProcessData& data)
    {
        if (!data.outputParameterChanges || data.numInputs < 1)
            return;
        float peak = 0;
        const AudioBusBuffers& in = data.inputs[0];
        for (int32 c = 0; c < in.numChannels; ++c)
            for (int32 s = 0; s < data.numSamples; ++s)
                peak = std::max(peak, std::fabs(in.channelBuffers32[c][s]));
        // Compares the peak before it is clamped. A move from 1.5 to 2.0 therefore counts as a
        // change, although 1.0 is sent both times.
        if (peak == reportedPeak_)
            return;
        reportedPeak_ = peak;
        for (const ParamDesc& p : plugin().params) {
            if (!(p.flags & ParameterInfo::kIsReadOnly))
                continue;
            int32 index = 0;
            // The host may return no queue, in which case that meter misses this change. The index
            // is only a place for results the calls must write.
            if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(p.id, index))
                queue->addPoint(0, std::min(1.0f, peak), index);
        }
    }

    std::vector<double> values_ = defaults();
    // No peak can be negative, so the first block with an input is reported even when it is
    // silent.
    float reportedPeak_ = -1.0f;
};

// The edit half, with its own copy of the values and one counted reference to the host's handler.
// That reference is given up by terminate, or by the destructor if terminate was not called.
class Controller : public RefCounted<IEditController, IConnectionPoint> {
public:
    ~Controller() override
    {
        if (handler_)
            handler_->release();
    }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return setComponentHandler(nullptr); }

    // Reads what Processor::getState wrote, as both sides share one state format. Values that
    // arrive through a state do not call the valueSet hook; only setParamNormalized does.
    tresult setComponentState(IBStream* state) override { return readValues(state, values_); }
    tresult setState(IBStream* state) override { return readValues(state, values_); }
    tresult getState(IBStream* state) override { return writeValues(state, values_); }
    int32 getParameterCount() override { return int32(plugin().params.size()); }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        const auto& params = plugin().params;
        if (index < 0 || std::size_t(index) >= params.size())
            return kInvalidArgument;
        const ParamDesc& p = params[std::size_t(index)];
        std::memset(&info, 0, sizeof info);
        info.id = p.id;
        copyText(info.title, p.title);
        copyText(info.shortTitle, p.title);
        copyText(info.units, p.units);
        info.stepCount = p.stepCount;
        info.defaultNormalizedValue = p.defaultValue;
        info.unitId = kRootUnitId;
        info.flags = p.flags;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        const int i = indexOf(id);
        if (i < 0)
            return kInvalidArgument;
        const ParamDesc& p = plugin().params[std::size_t(i)];
        char text[64];
        // Two-state parameters are tested first, so they show On or Off even if flagged as lists,
        // and exactly 0.5 is Off. For a list with 5 steps, 0.4 becomes "Item 2". A stepped
        // parameter that is no list shows its plain number.
        if (p.stepCount == 1)
            std::snprintf(text, sizeof text, "%s", value > 0.5 ? "On" : "Off");
        else if (p.flags & ParameterInfo::kIsList)
            std::snprintf(text, sizeof text, "Item %d", int(std::lround(value * p.stepCount)));
        else
            std::snprintf(text, sizeof text, "%.3f", value);
        copyUtf16(string, 128, text);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override
    {
        const int i = indexOf(id);
        return i < 0 ? 0.0 : values_[std::size_t(i)];
    }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        const int i = indexOf(id);
        if (i < 0)
            return kInvalidArgument;
        // Stored before the hook runs, because the hook may call into the host, which may read the
        // value back at once. The handler passed on is null until the host sets one, so hooks must
        // check it.
        values_[std::size_t(i)] = value;
        if (plugin().valueSet)
            plugin().valueSet(handler_, id, value);
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        // The new handler is retained before the old one is released; otherwise setting the same
        // handler again could destroy it in between.
        if (handler)
            handler->addRef();
        if (handler_)
            handler_->release();
        handler_ = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult connect(IConnectionPoint* other) override { return other ? kResultOk : kInvalidArgument; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    std::vector<double> values_ = defaults();
    IComponentHandler* handler_ = nullptr;
};

class Factory;
// Holds no reference of its own. The destructor clears it, so a request after the last release
// makes a new factory instead of returning a dead one.
Factory* theFactory = nullptr;

class Factory : public RefCounted<IPluginFactory3> {
public:
    ~Factory() override { theFactory = nullptr; }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Denying the two newer interfaces makes the host fall back to getClassInfo, which carries
        // no sub-categories or class vendor.
        if (plugin().factoryOneOnly && obj && (sameUid(iid, IPluginFactory2::iid) || sameUid(iid, IPluginFactory3::iid))) {
            *obj = nullptr;
            return kNoInterface;
        }
        return RefCounted::queryInterface(iid, obj);
    }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        copyText(info->vendor, kVendor);
        copyText(info->url, "https://kavren.invalid/tests");
        copyText(info->email, "tests@kavren.invalid");
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return hasController() ? 2 : 1; }
    tresult getClassInfo(int32 index, PClassInfo* info) override { return fillBase(index, info); }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        FUnknown* made = nullptr;
        // Both classes inherit FUnknown through several interfaces, so the cast names the one to
        // go through; a direct conversion would be ambiguous.
        if (sameUid(cid, plugin().processorId))
            made = static_cast<IComponent*>(new Processor);
        else if (hasController() && sameUid(cid, plugin().controllerId))
            made = static_cast<IEditController*>(new Controller);
        if (!made)
            return kInvalidArgument;
        const tresult result = made->queryInterface(iid, obj);
        // Drops the creating reference. After a successful query the caller's reference keeps the
        // object alive; after a failed one this destroys it.
        made->release();
        return result;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override { return fill(index, info); }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override { return fill(index, info); }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    // A template because the class info records differ in type but share these field names. It
    // clears the whole record, so fill must call it before writing its own fields.
    template <class Info>
    tresult fillBase(int32 index, Info* info)
    {
        if (!valid(index))
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, idOf(index).data(), 16);
        info->cardinality = PClassInfo::kManyInstances;
        copyText(info->category, categoryOf(index));
        copyText(info->name, plugin().name);
        return kResultOk;
    }
    template <class Info>
    tresult fill(int32 index, Info* info)
    {
        if (fillBase(index, info) != kResultOk)
            return kInvalidArgument;
        copyText(info->subCategories, plugin().subCategories);
        copyText(info->vendor, kVendor);
        copyText(info->version, "1.0.0");
        copyText(info->sdkVersion, "VST 3.7 (Kavren tests)");
        return kResultOk;
    }
    static bool hasController() { return plugin().controllerId != Uid{}; }
    // countClasses is a non-const interface method, hence the cast. Index 0 is the processor and 1
    // the controller, which idOf and categoryOf rely on without checking.
    bool valid(int32 index) const { return index >= 0 && index < const_cast<Factory*>(this)->countClasses(); }
    static const Uid& idOf(int32 index) { return index == 0 ? plugin().processorId : plugin().controllerId; }
    static const char* categoryOf(int32 index)
    {
        return index == 0 ? kVstAudioEffectClass : kVstComponentControllerClass;
    }
};

}  // namespace

void copyMainBus(ProcessData& data)
{
    if (data.numOutputs < 1 || !data.outputs)
        return;
    AudioBusBuffers& out = data.outputs[0];
    for (int32 c = 0; c < out.numChannels; ++c) {
        float* o = out.channelBuffers32[c];
        const bool hasInput = data.numInputs > 0 && data.inputs[0].numChannels > 0;
        // Spare output channels repeat the last input channel: a mono input feeds both sides of a
        // stereo output. With no input the output is filled with silence.
        const float* in = hasInput ? data.inputs[0].channelBuffers32[std::min(c, data.inputs[0].numChannels - 1)]
                                   : nullptr;
        for (int32 s = 0; s < data.numSamples; ++s)
            o[s] = in ? in[s] : 0.0f;
    }
}

}  // namespace kvn::testplug

extern "C" {
// Each call gives the caller one reference to release, whether the factory is new or shared.
__attribute__((visibility("default"))) kvn::vst3::IPluginFactory* GetPluginFactory()
{
    using kvn::testplug::theFactory;
    // Runs on every call, not just the first, and may end the process or never return.
    if (kvn::testplug::plugin().beforeFactory)
        kvn::testplug::plugin().beforeFactory();
    if (theFactory)
        theFactory->addRef();
    else
        theFactory = new kvn::testplug::Factory;
    return theFactory;
}
// The entry points a host looks up by name on Linux. There is nothing to set up or tear down, and
// default visibility keeps them exported even in a build that hides symbols.
__attribute__((visibility("default"))) bool ModuleEntry(void*) { return true; }
__attribute__((visibility("default"))) bool ModuleExit() { return true; }
}
