// The hosting facilities together: a plug-in made by the provider,
// connected to its controller, set up and fed one block through the host's
// process data, change lists and event lists; ours and another maker's.
#include "audio/vst/vst3/event_list.h"
#include "audio/vst/vst3/host_application.h"
#include "audio/vst/vst3/host_process_data.h"
#include "audio/vst/vst3/parameter_changes.h"
#include "audio/vst/vst3/plug_provider.h"
#include "audio/vst/vst3/strings.h"
#include "vst_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kvn::vst3 {

namespace {
// One plug-in of a module's first audio class, set up for stereo 32-bit
// blocks of up to 1024 samples at 48 kHz and active.
struct Running {
    // Each way out before the end records a failure and leaves `processor` null, because a
    // constructor cannot make the test stop. A test must therefore check `processor` before it
    // uses `provider`, `data` or block().
    explicit Running(const std::string& path)
    {
        std::string error;
        module = Module::load(path, error);
        if (!module) {
            ADD_FAILURE() << error;
            return;
        }
        // The context is set before the provider makes the component, so that it is already there
        // while the plug-in is created and initialised.
        setPluginContext(host.get()->unknown());
        for (const ClassInfo& c : module->classInfos())
            if (c.category == kVstAudioEffectClass) {
                provider = std::make_unique<PlugProvider>(module, c);
                break;
            }
        if (!provider || !provider->initialize(error)) {
            ADD_FAILURE() << "no plug-in: " << error;
            return;
        }
        processor = query<IAudioProcessor>(provider->component());
        IComponent& component = *provider->component();
        // One stereo arrangement per bus the component reports, so the vectors' sizes match the
        // counts handed over with them. The answer is not tested: block() goes by the channel
        // counts in `data`, not by an assumed two.
        std::vector<SpeakerArrangement> ins(std::size_t(component.getBusCount(kAudio, kInput)), arrangement::kStereo);
        std::vector<SpeakerArrangement> outs(std::size_t(component.getBusCount(kAudio, kOutput)), arrangement::kStereo);
        processor->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size()));
        // VST 3 buses start inactive, the main ones too, so each is switched on before the
        // component is.
        for (int32 i = 0; i < int32(ins.size()); ++i)
            component.activateBus(kAudio, kInput, i, true);
        for (int32 i = 0; i < int32(outs.size()); ++i)
            component.activateBus(kAudio, kOutput, i, true);
        ProcessSetup setup{kRealtime, kSample32, 1024, 48000.0};
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        // The buffers are prepared after the arrangements are settled, since those can change a
        // bus's channel count. The 1024 here is the same as in the setup above, and it is also the
        // largest `n` block() may be given.
        EXPECT_TRUE(data.prepare(component, 1024, kSample32));
        // VST 3 wants the component active before processing starts; the destructor goes back in
        // the opposite order.
        EXPECT_EQ(component.setActive(true), kResultOk);
        EXPECT_EQ(processor->setProcessing(true), kResultOk);
    }
    ~Running()
    {
        setPluginContext(nullptr);
        // `processor` is set only once the provider has initialised, so this one test also covers
        // `provider` being null after a constructor that gave up.
        if (processor) {
            processor->setProcessing(false);
            provider->component()->setActive(false);
        }
    }

    // A 1 kHz sine of `amplitude` on both channels of every input bus, one
    // block of `n` samples; the main output's left channel.
    std::vector<float> block(int32 n, float amplitude)
    {
        // Only bus 0 gets the sine; further inputs such as a side-chain get zeros. `sample`
        // carries the position from block to block, so successive blocks join without a jump in
        // phase: after 480 samples the next block starts at s + 480. A period is 48000 / 1000 = 48
        // samples.
        for (int32 b = 0; b < data.numInputs; ++b)
            for (int32 c = 0; c < data.inputs[b].numChannels; ++c)
                for (int32 s = 0; s < n; ++s)
                    data.inputs[b].channelBuffers32[c][s] =
                        b == 0 ? amplitude * float(std::sin(2 * M_PI * 1000 * (s + sample) / 48000.0)) : 0.0f;
        sample += n;
        data.numSamples = n;
        // The lists are emptied and the pointers set again for every block, so a list of its own
        // that a test put into `data` lasts only until the next call of block().
        inChanges.clearQueue();
        outChanges.clearQueue();
        data.inputParameterChanges = &inChanges;
        data.outputParameterChanges = &outChanges;
        data.inputEvents = &events;
        data.outputEvents = &outEvents;
        // VST 3 allows a null context: the plug-in gets no transport or tempo.
        data.processContext = nullptr;
        EXPECT_EQ(processor->process(data), kResultOk);
        // The samples are copied out, so the result stays valid when the next block overwrites the
        // output buffer.
        return std::vector<float>(data.outputs[0].channelBuffers32[0], data.outputs[0].channelBuffers32[0] + n);
    }

    // Members are destroyed from the last to the first, so this order is a rule: the interface in
    // `processor` is released before the provider, the provider before the module that holds its
    // code, and the host object last.
    Ref<HostApplication> host = Ref<HostApplication>::adopt(new HostApplication);
    std::shared_ptr<Module> module;
    std::unique_ptr<PlugProvider> provider;
    Ref<IAudioProcessor> processor;
    HostProcessData data;
    ParameterChanges inChanges{16};
    ParameterChanges outChanges{16};
    EventList events;
    EventList outEvents;
    int64 sample = 0;
};

// The root mean square of `v` from index `from` on. `from` must be less than the size, as the sum
// is divided by the number of samples left. A sine of amplitude a over whole periods gives a /
// sqrt(2).
double rms(const std::vector<float>& v, std::size_t from = 0)
{
    double sum = 0;
    for (std::size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - from));
}
}  // namespace

TEST(Hosting, OurGainHalvesTheBlockAndBypassesOnItsParameter)
{
    Running gain(vst::test::bundle("KvnGain"));
    ASSERT_TRUE(gain.processor);
    ASSERT_TRUE(gain.provider->controller()) << "a controller class of its own";
    EXPECT_FALSE(gain.provider->singleComponent());
    ASSERT_EQ(gain.data.numInputs, 1);
    ASSERT_EQ(gain.data.inputs[0].numChannels, 2);
    // 480 samples are exactly ten periods, so the RMS has no remainder from a cut period. Half the
    // amplitude is 20 * log10(0.5) = -6.02 dB, and the narrow tolerance means the gain must hold
    // from the first sample.
    const std::vector<float> out = gain.block(480, 0.5f);
    EXPECT_NEAR(20 * std::log10(rms(out) / (0.5 / std::sqrt(2.0))), -6.02, 0.01);

    // `index` is only there to be written to: first with the queue's index, then with the point's.
    int32 index = 0;
    ParameterChanges changes(16);
    changes.addParameterData(1, index)->addPoint(0, 1.0, index);
    // process() is called directly because block() would put its own empty list back. The input
    // buffers still hold the sine of the block before, so the output can be compared with them.
    gain.data.inputParameterChanges = &changes;
    gain.data.numSamples = 480;
    ASSERT_EQ(gain.processor->process(gain.data), kResultOk);
    // Sample 100 is 4 samples into its period, where the sine is 0.5 and the input therefore 0.25.
    // A gain still halving would give 0.125, so the comparison does tell bypass from gain.
    EXPECT_FLOAT_EQ(gain.data.outputs[0].channelBuffers32[0][100], gain.data.inputs[0].channelBuffers32[0][100]);
}

TEST(Hosting, ASideChainBusGetsBuffersOfItsOwn)
{
    Running side(vst::test::bundle("KvnSidechain"));
    ASSERT_TRUE(side.processor);
    ASSERT_EQ(side.data.numInputs, 2);
    // With one buffer for both buses, the zeros block() writes to bus 1 would wipe out the sine it
    // has just written to bus 0.
    EXPECT_NE(side.data.inputs[1].channelBuffers32[0], side.data.inputs[0].channelBuffers32[0]);
    // 256 samples are five periods and 16 samples more, so the RMS comes to about 0.1777 instead
    // of 0.1768; the tolerance of 1e-3 leaves room for that.
    const std::vector<float> out = side.block(256, 0.25f);
    EXPECT_NEAR(rms(out), 0.25 / std::sqrt(2.0), 1e-3) << "zeros on the side-chain leave the signal";
}

TEST(Hosting, AnotherMakersEqualiserAtItsDefaultsPassesTheSignal)
{
    KVN_SKIP_WITHOUT_ZAM();
    Running eq(vst::test::zam("ZamEQ2"));
    ASSERT_TRUE(eq.processor);
    IEditController* controller = eq.provider->controller();
    ASSERT_TRUE(controller);
    ASSERT_GT(controller->getParameterCount(), 0);
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(0, info), kResultOk);
    EXPECT_FALSE(textOf(info.title).empty());
    std::vector<float> out;
    // Only the last of the twenty blocks is measured. The 19 before it, about 0.4 s of signal, let
    // the filters settle from their start.
    for (int i = 0; i < 20; ++i)
        out = eq.block(1024, 0.1f);
    EXPECT_NEAR(20 * std::log10(rms(out) / (0.1 / std::sqrt(2.0))), 0.0, 0.5);
}

TEST(ParameterChanges, OnePointPerOffsetInOrderUpToTheCapacity)
{
    ParameterChanges changes(2);
    int32 index = -1;
    IParamValueQueue* a = changes.addParameterData(7, index);
    ASSERT_TRUE(a);
    EXPECT_EQ(index, 0);
    // `a` is used again further down, after a second queue was added, so adding a queue must not
    // move those already handed out.
    EXPECT_EQ(changes.addParameterData(7, index), a) << "the same parameter's queue again";
    ASSERT_TRUE(changes.addParameterData(9, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(changes.addParameterData(11, index)) << "two queues at most";

    // Each call has the same offset and replaces the value of the one before, so 5000 calls leave
    // a single point with the last value, 4999 / 5000 = 0.9998.
    for (int i = 0; i < 5000; ++i)
        a->addPoint(0, i / 5000.0, index);
    // Offset 100 goes in before 50 on purpose: the queue has to sort them, and the points read
    // back are 0, 50, 100.
    a->addPoint(100, 0.5, index);
    a->addPoint(50, 0.25, index);
    ASSERT_EQ(a->getPointCount(), 3);
    int32 offset = 0;
    double value = 0;
    const std::pair<int32, double> expected[] = {{0, 4999 / 5000.0}, {50, 0.25}, {100, 0.5}};
    for (int32 i = 0; i < 3; ++i) {
        ASSERT_EQ(a->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expected[i].first);
        EXPECT_DOUBLE_EQ(value, expected[i].second);
    }
    EXPECT_EQ(a->getPoint(3, offset, value), kInvalidArgument);
    // Three points are held already, and `o` runs from 1 to kPointsPerQueue - 3, each time with a
    // new offset. That adds kPointsPerQueue - 3 points and leaves the queue exactly full.
    for (int32 o = 1; o < ParameterChanges::kPointsPerQueue - 2; ++o)
        EXPECT_EQ(a->addPoint(100 + o, 0, index), kResultOk);
    EXPECT_EQ(a->addPoint(10000, 0, index), kResultFalse) << "a full queue refuses";
    EXPECT_EQ(a->addPoint(0, 1.0, index), kResultOk) << "but still takes an offset it holds";

    // Clearing frees the queues for other parameters: id 11, refused above while 7 and 9 held both
    // places, now gets one.
    changes.clearQueue();
    EXPECT_EQ(changes.getParameterCount(), 0);
    IParamValueQueue* b = changes.addParameterData(11, index);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getPointCount(), 0) << "a reused queue starts empty";
}

TEST(EventList, RefusesEventsBeyondItsCapacity)
{
    EventList events(2);
    Event e{};
    for (int32 i = 0; i < 2; ++i) {
        e.sampleOffset = i;
        EXPECT_EQ(events.addEvent(e), kResultOk);
    }
    // `e` still has offset 1 from the loop. The refused event must not disturb the stored ones,
    // which the count and the event at index 1 show.
    EXPECT_EQ(events.addEvent(e), kResultFalse);
    EXPECT_EQ(events.getEventCount(), 2);
    Event out{};
    ASSERT_EQ(events.getEvent(1, out), kResultOk);
    EXPECT_EQ(out.sampleOffset, 1);
    EXPECT_EQ(events.getEvent(2, out), kInvalidArgument);
    events.clear();
    EXPECT_EQ(events.getEventCount(), 0);
}

}  // namespace kvn::vst3

namespace kvn::vst3 {

namespace {
// A component that declares `buses` audio input buses of `channels` each.
class DeclaredBuses : public RefCounted<IComponent> {
public:
    // Just enough of a component for HostProcessData::prepare() to ask about its buses; the other
    // methods give fixed answers.
    DeclaredBuses(int32 buses, int32 channels) : buses_(buses), channels_(channels) {}
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(IoMode) override { return kResultOk; }
    // Outputs and event buses count as none, so a refusal can come only from the audio inputs.
    int32 getBusCount(MediaType type, BusDirection dir) override { return type == kAudio && dir == kInput ? buses_ : 0; }
    tresult getBusInfo(MediaType, BusDirection, int32, BusInfo& bus) override
    {
        // Each bus is described alike, whatever the index. The reset first keeps the caller's old
        // values out of the fields not set here.
        bus = BusInfo{};
        bus.channelCount = channels_;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }

private:
    int32 buses_;
    int32 channels_;
};
}  // namespace

TEST(HostProcessData, GivesEveryChannelItsBufferAndRefusesAbsurdCounts)
{
    // The limits from both sides: 64 buses pass and 65 do not, 256 channels pass and 257 do not. A
    // plug-in reports these counts itself, so a negative one has to be refused too.
    const struct {
        int32 buses;
        int32 channels;
        bool prepared;
    } cases[] = {{2, 8, true}, {64, 2, true}, {65, 2, false}, {1, 256, true}, {1, 257, false}, {1, -1, false}};
    for (const auto& c : cases) {
        Ref<DeclaredBuses> component = Ref<DeclaredBuses>::adopt(new DeclaredBuses(c.buses, c.channels));
        HostProcessData data;
        EXPECT_EQ(data.prepare(*component.get(), 1024, kSample32), c.prepared) << c.buses << " x " << c.channels;
        if (!c.prepared) {
            // A refused prepare leaves no buses, so code that loops over numInputs touches no
            // buffer.
            EXPECT_EQ(data.numInputs, 0);
            continue;
        }
        ASSERT_EQ(data.numInputs, c.buses);
        // The last channel of the last bus is where a buffer allocated too small, or a pointer
        // table filled too short, would show.
        float* last = data.inputs[c.buses - 1].channelBuffers32[c.channels - 1];
        last[1023] = 1.0f;  // the whole block is there to write
        EXPECT_NE(data.inputs[0].channelBuffers32[0], last);
    }
}

}  // namespace kvn::vst3
