// Playout on the stepped clock: scheduled frames and their completions,
// synchronous frames, sound, the monitor folder and the loop cable.
#include "sim_fixture.h"

#include <cstring>
#include <future>

namespace kvn::decklink::test {

namespace {

constexpr int kOutWidth = 64, kOutHeight = 36, kRowBytes = kOutWidth * 2;
constexpr std::int64_t kFrameUs = 40'000;   // 25p
constexpr std::int64_t kScale = 25'000, kDuration = 1'000;

// An ancillary packet of the program's own, as playout attaches them.
class Packet final : public IDeckLinkAncillaryPacket {
public:
    Packet(std::uint8_t did, std::uint8_t sdid, std::uint32_t line, std::vector<std::uint8_t> bytes)
        : did_(did), sdid_(sdid), line_(line), bytes_(std::move(bytes))
    {
    }
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs_); }
    ULONG Release() override
    {
        const int left = --refs_;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    HRESULT GetBytes(AncillaryFormat format, const void** data, std::uint32_t* size) override
    {
        if (format != AncillaryFormat::EightBit)
            return E_NOTIMPL;
        *data = bytes_.data();
        *size = std::uint32_t(bytes_.size());
        return S_OK;
    }
    std::uint8_t GetDID() override { return did_; }
    std::uint8_t GetSDID() override { return sdid_; }
    std::uint32_t GetLineNumber() override { return line_; }
    std::uint8_t GetDataStreamIndex() override { return 0; }

private:
    std::atomic<int> refs_{1};
    std::uint8_t did_, sdid_;
    std::uint32_t line_;
    std::vector<std::uint8_t> bytes_;
};

// A frame of the program's that adds HDR metadata to a card frame.
class HdrWrapper final : public IDeckLinkVideoFrame, public IDeckLinkVideoFrameMetadataExtensions {
public:
    explicit HdrWrapper(IDeckLinkMutableVideoFrame* frame) : frame_(Ref<IDeckLinkMutableVideoFrame>::share(frame)) {}
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (iid == IDeckLinkVideoFrameMetadataExtensions::iid)
            *out = static_cast<IDeckLinkVideoFrameMetadataExtensions*>(this);
        else if (iid == IDeckLinkVideoFrame::iid || iid == IUnknown::iid)
            *out = static_cast<IDeckLinkVideoFrame*>(this);
        else
            return frame_->QueryInterface(iid, out);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs_); }
    ULONG Release() override
    {
        const int left = --refs_;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    std::int32_t GetWidth() override { return frame_->GetWidth(); }
    std::int32_t GetHeight() override { return frame_->GetHeight(); }
    std::int32_t GetRowBytes() override { return frame_->GetRowBytes(); }
    PixelFormat GetPixelFormat() override { return frame_->GetPixelFormat(); }
    std::uint32_t GetFlags() override { return frame_->GetFlags() | FrameContainsHdrMetadata; }
    HRESULT GetBytes(void** buffer) override { return frame_->GetBytes(buffer); }
    HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) override { return frame_->GetTimecode(format, timecode); }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override { return frame_->GetAncillaryData(ancillary); }
    HRESULT GetInt(FrameMetadataId id, std::int64_t* value) override
    {
        if (id == FrameMetadataId::Eotf)
            *value = 3;
        else if (id == FrameMetadataId::ColourSpace)
            *value = std::int64_t(ColourSpace::Rec2020);
        else
            return E_INVALIDARG;
        return S_OK;
    }
    HRESULT GetFloat(FrameMetadataId id, double* value) override
    {
        if (id != FrameMetadataId::MaximumContentLightLevel)
            return E_INVALIDARG;
        *value = 1000;
        return S_OK;
    }
    HRESULT GetFlag(FrameMetadataId, bool*) override { return E_INVALIDARG; }
    HRESULT GetString(FrameMetadataId, std::string*) override { return E_INVALIDARG; }
    HRESULT GetBytes(FrameMetadataId, void*, std::uint32_t*) override { return E_INVALIDARG; }

private:
    std::atomic<int> refs_{1};
    Ref<IDeckLinkMutableVideoFrame> frame_;
};

}  // namespace

class Playout : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        json player = {{"name", "Player"}, {"capture", false}, {"loopTo", "Recorder"}, {"monitor", "monitor"},
                       {"keying", json::array({"internal"})}, {"attributes", {{"hdrm", true}}},
                       {"modes", json::array({modeJson("25p", kOutWidth, kOutHeight, "25"), modeJson("50p", kOutWidth, kOutHeight, "50")})}};
        json recorder = {{"name", "Recorder"}, {"playback", false}, {"modes", json::array({modeJson("25p", kOutWidth, kOutHeight, "25")})}};
        install({{"devices", json::array({player, recorder})}});
        output = port<IDeckLinkOutput>("Player");
        ASSERT_TRUE(output);
    }
    void TearDown() override
    {
        frames.clear();
        output.reset();
        SimTest::TearDown();
    }

    // A card frame whose bytes all hold `value`, with a timecode and a packet.
    IDeckLinkMutableVideoFrame* frame(std::uint8_t value)
    {
        Ref<IDeckLinkMutableVideoFrame> f;
        EXPECT_EQ(output->CreateVideoFrame(kOutWidth, kOutHeight, kRowBytes, PixelFormat::Yuv8Bit, FrameFlagDefault, f.out()), S_OK);
        void* bytes = nullptr;
        f->GetBytes(&bytes);
        std::memset(bytes, value, kRowBytes * kOutHeight);
        f->SetTimecodeFromComponents(TimecodeFormat::Rp188Vitc1, 1, 0, 0, value % 25, 0);
        f->SetTimecodeUserBits(TimecodeFormat::Rp188Vitc1, 0xCAFE);
        f->SetTimecodeFromComponents(TimecodeFormat::Vitc, 1, 0, 0, value % 25, 0);
        auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(f.get());
        Packet* packet = new Packet(0x41, 0x05, 11, {value, 1, 2});
        packets->AttachPacket(packet);
        packet->Release();
        frames.push_back(f);
        return f.get();
    }
    void startScheduled(std::uint32_t flags = VideoOutputVanc | VideoOutputRp188)
    {
        ASSERT_EQ(output->EnableVideoOutput(modeCode(output.get(), "25p"), flags), S_OK);
        ASSERT_EQ(output->SetScheduledFrameCompletionCallback(&completions), S_OK);
    }
    HRESULT scheduleAt(IDeckLinkVideoFrame* f, std::int64_t slot)
    {
        return output->ScheduleVideoFrame(f, slot * kDuration, kDuration, kScale);
    }
    void stopAll()
    {
        EXPECT_EQ(output->StopScheduledPlayback(0, nullptr, kScale), S_OK);
        output->SetScheduledFrameCompletionCallback(nullptr);
        output->DisableAudioOutput();
        output->DisableVideoOutput();
    }
    std::vector<CompletionResult> results()
    {
        std::vector<CompletionResult> r;
        for (const auto& e : completions.entries())
            r.push_back(e.result);
        return r;
    }

    Ref<IDeckLinkOutput> output;
    std::vector<Ref<IDeckLinkMutableVideoFrame>> frames;
    CompletionRecorder completions;
};

TEST_F(Playout, ScheduledFramesCompleteLateDroppedAndFlushedAsTheCardShowsThem)
{
    startScheduled();
    IDeckLinkMutableVideoFrame* a = frame(10);
    IDeckLinkMutableVideoFrame* b = frame(20);
    IDeckLinkMutableVideoFrame* c = frame(30);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_EQ(scheduleAt(frames[std::size_t(slot)].get(), slot), S_OK);
    EXPECT_EQ(scheduleAt(a, 5), E_ACCESSDENIED) << "a frame the card still holds";
    std::uint32_t buffered = 0;
    output->GetBufferedVideoFrameCount(&buffered);
    EXPECT_EQ(buffered, 3u);
    ASSERT_EQ(output->StartScheduledPlayback(0, kScale, 1.0), S_OK);
    sim::advanceUs(2 * kFrameUs);
    using R = CompletionResult;
    EXPECT_EQ(results(), (std::vector<R>{R::Completed, R::Completed})) << "a frame completes when the next replaces it";
    std::int64_t streamTime = 0;
    double speed = 0;
    EXPECT_EQ(output->GetScheduledStreamTime(kScale, &streamTime, &speed), S_OK);
    EXPECT_EQ(streamTime, 2 * kDuration);
    EXPECT_EQ(speed, 1.0);

    ASSERT_EQ(scheduleAt(a, 1), S_OK) << "its slot has passed";
    sim::advanceUs(kFrameUs);
    ASSERT_EQ(scheduleAt(b, 4), S_OK);
    ASSERT_EQ(scheduleAt(c, 4), S_OK);
    sim::advanceUs(kFrameUs);
    EXPECT_EQ(results(), (std::vector<R>{R::Completed, R::Completed, R::Completed, R::DisplayedLate, R::Dropped}));
    EXPECT_EQ(completions.entries()[4].frame, b) << "the one passed over";

    ASSERT_EQ(scheduleAt(a, 9), S_OK);
    stopAll();
    EXPECT_EQ(results(), (std::vector<R>{R::Completed, R::Completed, R::Completed, R::DisplayedLate, R::Dropped,
                                          R::Completed, R::Flushed}));
    EXPECT_EQ(completions.stopped(), 1) << "before StopScheduledPlayback returned";
    sim::advanceUs(5 * kFrameUs);
    EXPECT_EQ(completions.entries().size(), 7u) << "nothing after the stop";

    const auto lines = jsonLines(folder + "/monitor/frames.jsonl");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3]["slot"], 1);
    EXPECT_EQ(lines[3]["result"], "late");
    EXPECT_EQ(lines[4]["result"], "dropped");
    EXPECT_EQ(lines[6]["result"], "flushed");
    EXPECT_EQ(lines[6]["slot"], 9);
}

TEST_F(Playout, TheMonitorSeesWhatGoesOnTheWire)
{
    startScheduled(VideoOutputVanc | VideoOutputRp188);
    ASSERT_EQ(scheduleAt(frame(10), 0), S_OK);
    HdrWrapper* wrapped = new HdrWrapper(frame(20));
    ASSERT_EQ(scheduleAt(wrapped, 1), S_OK);
    wrapped->Release();
    ASSERT_EQ(output->StartScheduledPlayback(0, kScale, 1.0), S_OK);
    sim::advanceUs(kFrameUs);
    stopAll();

    const auto lines = jsonLines(folder + "/monitor/frames.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["timecodes"],
              json::parse(R"([{"format":"rpv1","timecode":"01:00:00:10","flags":0,"userBits":51966}])"))
        << "VITC is not carried when only RP188 was enabled";
    EXPECT_EQ(lines[0]["packets"], json::parse(R"([{"did":65,"sdid":5,"line":11,"bytes":[10,1,2]}])"));
    EXPECT_TRUE(lines[0]["hdr"].is_null());
    EXPECT_EQ(lines[1]["hdr"], json::parse(R"({"eotf":3,"colorspace":"Rec.2020","maxCLL":1000.0})"));

    EXPECT_EQ(fileBytes(folder + "/monitor/frame.2vuy"), std::vector<std::uint8_t>(kRowBytes * kOutHeight, 20))
        << "the newest frame on the wire";
    const json description = json::parse(fileBytes(folder + "/monitor/frame.json"));
    EXPECT_EQ(description, json::parse(R"({"width":64,"height":36,"rowBytes":128,"pixelFormat":"2vuy","keyer":"off","frames":2})"));
}

TEST_F(Playout, ScheduledSoundPlaysInStreamOrder)
{
    startScheduled();
    ASSERT_EQ(output->EnableAudioOutput(48000, AudioSampleType::Int32, 2, AudioOutputStreamType::Timestamped), S_OK);
    EXPECT_EQ(output->EnableAudioOutput(48000, AudioSampleType::Int32, 6, AudioOutputStreamType::Timestamped), E_INVALIDARG);
    std::vector<std::int32_t> block(1920 * 2);
    for (int slot = 2; slot >= 0; --slot) {  // handed over out of order
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = std::int32_t(std::size_t(slot) * block.size() + i);
        std::uint32_t written = 0;
        ASSERT_EQ(output->ScheduleAudioSamples(block.data(), 1920, slot * 1920, 48000, &written), S_OK);
        EXPECT_EQ(written, 1920u);
        ASSERT_EQ(scheduleAt(frame(std::uint8_t(slot)), slot), S_OK);
    }
    std::uint32_t buffered = 0;
    output->GetBufferedAudioSampleFrameCount(&buffered);
    EXPECT_EQ(buffered, 3u * 1920);
    ASSERT_EQ(output->StartScheduledPlayback(0, kScale, 1.0), S_OK);
    sim::advanceUs(2 * kFrameUs);
    stopAll();
    const auto bytes = fileBytes(folder + "/monitor/audio.s32le");
    ASSERT_EQ(bytes.size(), 3u * 1920 * 2 * 4);
    std::vector<std::int32_t> played(bytes.size() / 4);
    std::memcpy(played.data(), bytes.data(), bytes.size());
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], std::int32_t(i)) << "at sample " << i;
}

TEST_F(Playout, TheLoopCableCarriesPicturesTimecodesPacketsAndSound)
{
    CaptureRecorder seen;
    const auto input = port<IDeckLinkInput>("Recorder");
    input->SetCallback(&seen);
    input->EnableVideoInput(modeCode(input.get(), "25p"), PixelFormat::Yuv8Bit, 0);
    input->EnableAudioInput(48000, AudioSampleType::Int32, 2);
    input->StartStreams();

    startScheduled();
    output->EnableAudioOutput(48000, AudioSampleType::Int32, 2, AudioOutputStreamType::Timestamped);
    std::vector<std::int32_t> block(1920 * 2);
    for (int slot = 0; slot < 3; ++slot) {
        std::fill(block.begin(), block.end(), slot + 1);
        std::uint32_t written = 0;
        output->ScheduleAudioSamples(block.data(), 1920, slot * 1920, 48000, &written);
        ASSERT_EQ(scheduleAt(frame(std::uint8_t(100 + slot)), slot), S_OK);
    }
    ASSERT_EQ(output->StartScheduledPlayback(0, kScale, 1.0), S_OK);
    sim::advanceUs(3 * kFrameUs);
    input->StopStreams();
    input->SetCallback(nullptr);
    input->DisableAudioInput();
    input->DisableVideoInput();
    stopAll();

    const auto captured = seen.frames();
    ASSERT_EQ(captured.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(captured[std::size_t(k)].flags, 0u);
        EXPECT_EQ(captured[std::size_t(k)].bytes, std::vector<std::uint8_t>(kRowBytes * kOutHeight, std::uint8_t(100 + k)));
        EXPECT_EQ(captured[std::size_t(k)].timecodes,
                  std::vector<std::string>{"rpv1 01:00:00:0" + std::to_string(k) + " flags 0"})
            << "as the player set it: frames = value % 25";
        EXPECT_EQ(captured[std::size_t(k)].packets, (std::vector<std::vector<std::uint8_t>>{{0x41, 5, 11, std::uint8_t(100 + k), 1, 2}}));
        EXPECT_EQ(captured[std::size_t(k)].samples, std::vector<std::int32_t>(1920 * 2, k + 1));
    }
}

TEST_F(Playout, AFrameShownAtOnceGoesOnTheWireAtTheNextBoundary)
{
    ASSERT_EQ(output->EnableVideoOutput(modeCode(output.get(), "25p"), 0), S_OK);
    auto keyer = queryInterface<IDeckLinkKeyer>(device("Player").get());
    EXPECT_EQ(keyer->Enable(true), E_INVALIDARG) << "this card keys internally only";
    EXPECT_EQ(keyer->Enable(false), S_OK);
    EXPECT_EQ(keyer->SetLevel(255), S_OK);

    Ref<IDeckLinkMutableVideoFrame> wrongSize;
    ASSERT_EQ(output->CreateVideoFrame(32, kOutHeight, 64, PixelFormat::Yuv8Bit, 0, wrongSize.out()), S_OK);
    EXPECT_EQ(output->DisplayVideoFrameSync(wrongSize.get()), E_INVALIDARG);
    EXPECT_EQ(output->CreateVideoFrame(kOutWidth, kOutHeight, kRowBytes - 2, PixelFormat::Yuv8Bit, 0, wrongSize.out()), E_INVALIDARG)
        << "rows too short for the width";

    sim::advanceUs(kFrameUs / 2);
    ASSERT_EQ(output->DisplayVideoFrameSync(frame(77)), S_OK);
    std::int64_t format = 0;
    const auto status = port<IDeckLinkStatus>("Player");
    EXPECT_NE(status->GetInt(StatusId::CurrentVideoOutputPixelFormat, &format), S_OK) << "not on the wire yet";
    sim::advanceUs(kFrameUs / 2);
    EXPECT_EQ(status->GetInt(StatusId::CurrentVideoOutputPixelFormat, &format), S_OK);
    EXPECT_EQ(format, std::int64_t(PixelFormat::Yuv8Bit));
    EXPECT_EQ(output->StartScheduledPlayback(0, kScale, 1.0), S_OK);
    sim::advanceUs(0);  // the boundary that starts playback goes by
    EXPECT_EQ(output->DisplayVideoFrameSync(frame(78)), E_ACCESSDENIED) << "not while scheduled playback runs";
    EXPECT_EQ(output->StopScheduledPlayback(0, nullptr, kScale), S_OK);
    keyer->Disable();
    keyer.reset();
    output->DisableVideoOutput();

    const auto lines = jsonLines(folder + "/monitor/frames.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["slot"], -1);
    EXPECT_EQ(fileBytes(folder + "/monitor/frame.2vuy"), std::vector<std::uint8_t>(kRowBytes * kOutHeight, 77));
    const json description = json::parse(fileBytes(folder + "/monitor/frame.json"));
    EXPECT_EQ(description["keyer"], "internal");
    EXPECT_EQ(description["keyLevel"], 255);
}

// A completion callback that holds the first completion until the test lets it go.
class HoldingCompletions : public CompletionRecorder {
public:
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result) override
    {
        if (calls.fetch_add(1) == 0) {
            entered.set_value();
            letGo.get_future().wait();
        }
        return CompletionRecorder::ScheduledFrameCompleted(frame, result);
    }
    std::atomic<int> calls{0};
    std::promise<void> entered, letGo;
};

TEST_F(Playout, StopScheduledPlaybackWaitsForTheCallbackAndNoneComesAfter)
{
    HoldingCompletions holding;
    ASSERT_EQ(output->EnableVideoOutput(modeCode(output.get(), "25p"), 0), S_OK);
    output->SetScheduledFrameCompletionCallback(&holding);
    for (int slot = 0; slot < 4; ++slot)
        scheduleAt(frame(std::uint8_t(slot)), slot);
    output->StartScheduledPlayback(0, kScale, 1.0);
    auto clock = std::async(std::launch::async, [] { sim::advanceUs(2 * kFrameUs); });
    holding.entered.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { return output->StopScheduledPlayback(0, nullptr, kScale); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    holding.letGo.set_value();
    EXPECT_EQ(stopped.get(), S_OK);
    EXPECT_EQ(holding.stopped(), 1);
    const int calls = holding.calls.load();
    EXPECT_EQ(calls, 4) << "one completed, then the one on the wire and two flushed at the stop";
    clock.get();
    sim::advanceUs(4 * kFrameUs);
    EXPECT_EQ(holding.calls.load(), calls);
    output->SetScheduledFrameCompletionCallback(nullptr);
    output->DisableVideoOutput();
}

}  // namespace kvn::decklink::test
