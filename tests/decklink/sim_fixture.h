#pragma once
// What the simulated-driver tests share: a fixture that installs a
// rig on the stepped clock and checks at the end that the test released
// every driver object, and recorders for what the driver calls back.
#include "platform/decklink/api.h"
#include "platform/decklink/driver.h"
#include "platform/decklink/sim/control.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::decklink::test {

using nlohmann::json;

// A mode as rigs write it.
json modeJson(const std::string& name, int width, int height, const std::string& rate, const std::string& scan = "p");

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the rig (files relative to `folder`); fails the test when refused.
    void install(const json& rig);
    // The device of that display name, or the first, from a fresh iterator.
    Ref<IDeckLink> device(const std::string& name = {});
    template <class T>
    Ref<T> port(const std::string& name = {})
    {
        return queryInterface<T>(device(name).get());
    }
    // The code of a device's mode of that name.
    DisplayMode modeCode(IDeckLinkInput* input, const std::string& name);
    DisplayMode modeCode(IDeckLinkOutput* output, const std::string& name);
    // Writes bytes to a file in the folder; gives its path.
    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // Moves the driver's clock on by whole frames of `fps` frames a second (the rate's microseconds).
    static void advanceFrames(int frames, std::int64_t frameUs) { sim::advanceUs(frames * frameUs); }

    std::string folder;
};

// What a capture delivers.
struct CapturedRecord {
    std::uint32_t flags = 0;
    std::int32_t width = 0, height = 0, rowBytes = 0;
    PixelFormat format{};
    std::vector<std::uint8_t> bytes;
    std::int64_t hardwareTimeUs = -1;
    std::int32_t sampleFrames = -1;
    std::vector<std::int32_t> samples;
    std::vector<std::string> timecodes;  // "rpv1 01:00:00:00 flags 0"
    std::vector<std::vector<std::uint8_t>> packets;
    bool hdr = false;
    std::int64_t colourSpace = 0;
    std::int64_t eotf = -1;
};
struct FormatChange {
    std::uint32_t events;
    std::string mode;
    std::uint32_t detected;
};

class CaptureRecorder : public IDeckLinkInputCallback {
public:
    HRESULT QueryInterface(const IID&, void** out) override;
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected) override;
    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket* audio) override;

    std::vector<CapturedRecord> frames();
    std::vector<FormatChange> changes();
    std::atomic<int> refs{1};

private:
    std::mutex mutex_;
    std::vector<CapturedRecord> frames_;
    std::vector<FormatChange> changes_;
};

// What playout reports back.
class CompletionRecorder : public IDeckLinkVideoOutputCallback {
public:
    HRESULT QueryInterface(const IID&, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result) override;
    HRESULT ScheduledPlaybackHasStopped() override;

    struct Entry {
        IDeckLinkVideoFrame* frame;
        CompletionResult result;
    };
    std::vector<Entry> entries();
    int stopped();

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
    int stopped_ = 0;
};

// JSON lines of a file.
std::vector<json> jsonLines(const std::string& path);
std::vector<std::uint8_t> fileBytes(const std::string& path);

}  // namespace kvn::decklink::test
