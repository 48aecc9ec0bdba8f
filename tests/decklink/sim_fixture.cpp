/*
 * Puts each test on a stepped clock at zero with a folder of its own, and afterwards checks that
 * no driver object is still held. Between the two, a test installs a rig, looks up devices and
 * mode codes by name, and hands the recorders to the driver as callbacks. The recorders copy what
 * they are given under a mutex, and their getters return copies under the same mutex, so a test
 * may read while callbacks still arrive. The file readers at the end turn what the simulator wrote
 * into values to compare.
 */
#include "sim_fixture.h"

#include "support/test_env.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace kvn::decklink::test {

json modeJson(const std::string& name, int width, int height, const std::string& rate, const std::string& scan)
{
    return {{"name", name}, {"width", width}, {"height", height}, {"rate", rate}, {"scan", scan}};
}

// The clock is switched before the test body can install a rig, so a rig starts at time zero and
// moves only when the test advances it.
void SimTest::SetUp()
{
    folder = kvn::test::freshFolder(QString::fromStdString(
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .toStdString();
    sim::useManualClock(0);
}

// uninstall() returns a text that is empty when nothing is left over. Locals of the test body are
// gone by now, but a Ref kept as a member of a derived fixture is not and would be reported.
void SimTest::TearDown()
{
    EXPECT_EQ(sim::uninstall(), "") << "the test left driver objects unreleased";
    sim::useRealClock();
}

// A failed ASSERT returns from this helper only. The calling test goes on unless it checks
// HasFatalFailure().
void SimTest::install(const json& rig)
{
    std::string error;
    ASSERT_TRUE(sim::install(rig.dump(), folder, &error)) << error;
}

// An empty name matches the first device. With no driver installed or no device of that name the
// result is an empty Ref, not a test failure.
Ref<IDeckLink> SimTest::device(const std::string& name)
{
    Ref<IDeckLinkIterator> iterator;
    if (createIterator(iterator.out()) != S_OK)
        return {};
    Ref<IDeckLink> next;
    while (iterator->Next(next.out()) == S_OK && next) {
        std::string displayName;
        next->GetDisplayName(&displayName);
        if (name.empty() || displayName == name)
            return next;
    }
    return {};
}

namespace {
// An unknown name is recorded as a failure but does not stop the test, which then carries on with
// a zero code.
template <class Port>
DisplayMode codeOf(Port* port, const std::string& name)
{
    Ref<IDeckLinkDisplayModeIterator> modes;
    EXPECT_EQ(port->GetDisplayModeIterator(modes.out()), S_OK);
    Ref<IDeckLinkDisplayMode> mode;
    // The EXPECT above does not return, so the iterator can still be null here.
    while (modes && modes->Next(mode.out()) == S_OK) {
        std::string modeName;
        mode->GetName(&modeName);
        if (modeName == name)
            return mode->GetDisplayMode();
    }
    ADD_FAILURE() << "no mode " << name;
    return {};
}
}  // namespace

DisplayMode SimTest::modeCode(IDeckLinkInput* input, const std::string& name) { return codeOf(input, name); }
DisplayMode SimTest::modeCode(IDeckLinkOutput* output, const std::string& name) { return codeOf(output, name); }

// The path starts with `folder`, so SetUp must have run. The stream closes on return, and the file
// can be read straight away.
std::string SimTest::writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// No other interface is offered. COM wants the out pointer cleared when the answer is a refusal.
HRESULT CaptureRecorder::QueryInterface(const IID&, void** out)
{
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CaptureRecorder::VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected)
{
    std::string name;
    if (mode)
        mode->GetName(&name);
    // The name is fetched before the lock is taken, so no driver call is made while the mutex is
    // held.
    std::lock_guard lock(mutex_);
    changes_.push_back({events, name, detected});
    return S_OK;
}

// Takes no reference to the frame or the audio, so everything wanted later is copied now. A null
// frame leaves the record's defaults, and a null audio packet leaves sampleFrames at -1, which
// tells it from a packet with 0 samples.
HRESULT CaptureRecorder::VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket* audio)
{
    CapturedRecord r;
    if (frame) {
        r.flags = frame->GetFlags();
        r.width = frame->GetWidth();
        r.height = frame->GetHeight();
        r.rowBytes = frame->GetRowBytes();
        r.format = frame->GetPixelFormat();
        void* bytes = nullptr;
        if (frame->GetBytes(&bytes) == S_OK)
            r.bytes.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + r.rowBytes * r.height);
        std::int64_t time = 0, duration = 0;
        // A time scale of 1,000,000 makes the result microseconds; when the call fails the time
        // stays -1.
        if (frame->GetHardwareReferenceTimestamp(1'000'000, &time, &duration) == S_OK)
            r.hardwareTimeUs = time;
        for (const TimecodeFormat format : kTimecodeFormats) {
            Ref<IDeckLinkTimecode> timecode;
            if (frame->GetTimecode(format, timecode.out()) != S_OK || !timecode)
                continue;
            std::uint8_t h, m, s, f;
            timecode->GetComponents(&h, &m, &s, &f);
            char text[64];
            const auto code = std::uint32_t(format);
            // The format code is four characters with the first in the highest byte: 0x72707631
            // prints as "rpv1". The longest possible text is 37 characters, well within the
            // buffer.
            std::snprintf(text, sizeof text, "%c%c%c%c %02u:%02u:%02u:%02u flags %u", char(code >> 24), char(code >> 16),
                          char(code >> 8), char(code), h, m, s, f, timecode->GetFlags());
            r.timecodes.push_back(text);
        }
        if (const auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame)) {
            Ref<IDeckLinkAncillaryPacketIterator> iterator;
            Ref<IDeckLinkAncillaryPacket> packet;
            if (packets->GetPacketIterator(iterator.out()) == S_OK) {
                while (iterator->Next(packet.out()) == S_OK) {
                    const void* data = nullptr;
                    std::uint32_t size = 0;
                    packet->GetBytes(AncillaryFormat::EightBit, &data, &size);
                    std::vector<std::uint8_t> p{packet->GetDID(), packet->GetSDID(), std::uint8_t(packet->GetLineNumber())};
                    p.insert(p.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
                    r.packets.push_back(p);
                }
            }
        }
        r.hdr = r.flags & FrameContainsHdrMetadata;
        // Read whether or not the HDR flag is set. A frame without this interface keeps
        // colourSpace 0 and eotf -1.
        if (const auto metadata = queryInterface<IDeckLinkVideoFrameMetadataExtensions>(frame)) {
            metadata->GetInt(FrameMetadataId::ColourSpace, &r.colourSpace);
            metadata->GetInt(FrameMetadataId::Eotf, &r.eotf);
        }
    }
    void* samples = nullptr;
    if (audio && audio->GetBytes(&samples) == S_OK) {
        r.sampleFrames = audio->GetSampleFrameCount();
        // Counts on a capture of two channels of 32 bits: 960 sample frames become 1920
        // interleaved values.
        r.samples.assign(static_cast<std::int32_t*>(samples), static_cast<std::int32_t*>(samples) + r.sampleFrames * 2);
    }
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(r));
    return S_OK;
}

std::vector<CapturedRecord> CaptureRecorder::frames()
{
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<FormatChange> CaptureRecorder::changes()
{
    std::lock_guard lock(mutex_);
    return changes_;
}

HRESULT CompletionRecorder::QueryInterface(const IID&, void** out)
{
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CompletionRecorder::ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result)
{
    std::lock_guard lock(mutex_);
    // The pointer is stored without a reference. Use it to tell which frame completed, and read
    // through it only while the test itself holds that frame.
    entries_.push_back({frame, result});
    return S_OK;
}

HRESULT CompletionRecorder::ScheduledPlaybackHasStopped()
{
    std::lock_guard lock(mutex_);
    ++stopped_;
    return S_OK;
}

std::vector<CompletionRecorder::Entry> CompletionRecorder::entries()
{
    std::lock_guard lock(mutex_);
    return entries_;
}

int CompletionRecorder::stopped()
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

// A missing file gives an empty list, while a blank or broken line makes parse throw.
std::vector<json> jsonLines(const std::string& path)
{
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterator takes every byte as it is; formatted reading would skip white
    // space.
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace kvn::decklink::test
