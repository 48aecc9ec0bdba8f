#pragma once
// A playout card and a host the tests script: the card's stream time is
// set by the test, it keeps every frame it is handed until the test
// completes it, and it records what it was told (frames with their bytes,
// timecodes and packets, sound, flags, keyer); the host answers the
// device, the production and the captures as the test says.
#include "audio/audio_tap.h"
#include "devices/decklink/playout_host.h"
#include "platform/decklink/api.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvn::decklink::test {

// A frame the card made: real bytes, timecodes and packets.
class ScriptedFrame final : public IDeckLinkMutableVideoFrame, public IDeckLinkVideoFrameAncillaryPackets {
public:
    ScriptedFrame(int width, int height, int rowBytes, PixelFormat format);
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override;
    std::int32_t GetWidth() override { return width; }
    std::int32_t GetHeight() override { return height; }
    std::int32_t GetRowBytes() override { return rowBytes; }
    PixelFormat GetPixelFormat() override { return format; }
    std::uint32_t GetFlags() override { return 0; }
    HRESULT GetBytes(void** buffer) override;
    HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) override;
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override;
    HRESULT SetFlags(std::uint32_t) override { return S_OK; }
    HRESULT SetTimecodeFromComponents(TimecodeFormat format, std::uint8_t hours, std::uint8_t minutes,
                                      std::uint8_t seconds, std::uint8_t frames, std::uint32_t flags) override;
    HRESULT SetTimecodeUserBits(TimecodeFormat format, std::uint32_t userBits) override;
    HRESULT GetPacketIterator(IDeckLinkAncillaryPacketIterator** iterator) override;
    HRESULT GetFirstPacketByID(std::uint8_t, std::uint8_t, IDeckLinkAncillaryPacket**) override { return E_NOTIMPL; }
    HRESULT AttachPacket(IDeckLinkAncillaryPacket* packet) override;
    HRESULT DetachPacket(IDeckLinkAncillaryPacket*) override { return E_NOTIMPL; }
    HRESULT DetachAllPackets() override;

    const int width, height, rowBytes;
    const PixelFormat format;
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> timecodes;  // the last set of each: "rpv1" -> "rpv1 10:00:00:18 flags 2", "rpv1 bits" -> "rpv1 bits 7"
    std::vector<Ref<IDeckLinkAncillaryPacket>> packets;
    std::atomic<int> refs{1};
};

// A frame as the card got it.
struct Handed {
    IDeckLinkVideoFrame* frame;  // the object handed (a frame, or a wrapper around one)
    std::int64_t slot;           // -1: shown at once
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> timecodes;  // in the order of their formats' codes
    std::vector<std::uint8_t> dids;  // of the attached packets
    bool hdr;                        // the object answers the metadata interface
};

struct SoundBlock {
    std::int64_t start;  // sample frame at 48 kHz; -1 written at once
    std::vector<std::int32_t> samples;
};

class ScriptedCard final : public IDeckLink,
                           public IDeckLinkOutput,
                           public IDeckLinkProfileAttributes,
                           public IDeckLinkConfiguration,
                           public IDeckLinkKeyer {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }  // the test owns it

    HRESULT GetModelName(std::string* name) override;
    HRESULT GetDisplayName(std::string* name) override;

    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator**) override { return E_NOTIMPL; }
    HRESULT EnableVideoOutput(DisplayMode mode, std::uint32_t flags) override;
    HRESULT DisableVideoOutput() override;
    HRESULT CreateVideoFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes, PixelFormat format,
                             std::uint32_t flags, IDeckLinkMutableVideoFrame** frame) override;
    HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame* frame) override;
    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, std::int64_t time, std::int64_t duration,
                               std::int64_t timeScale) override;
    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) override;
    HRESULT GetBufferedVideoFrameCount(std::uint32_t* count) override;
    HRESULT EnableAudioOutput(std::uint32_t rate, AudioSampleType type, std::uint32_t channels,
                              AudioOutputStreamType stream) override;
    HRESULT DisableAudioOutput() override;
    HRESULT WriteAudioSamplesSync(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    HRESULT ScheduleAudioSamples(const void* buffer, std::uint32_t count, std::int64_t time, std::int64_t timeScale,
                                 std::uint32_t* written) override;
    HRESULT GetBufferedAudioSampleFrameCount(std::uint32_t* count) override;
    HRESULT StartScheduledPlayback(std::int64_t time, std::int64_t timeScale, double speed) override;
    HRESULT StopScheduledPlayback(std::int64_t at, std::int64_t* actual, std::int64_t timeScale) override;
    HRESULT GetScheduledStreamTime(std::int64_t timeScale, std::int64_t* time, double* speed) override;

    HRESULT GetFlag(AttributeId id, bool* value) override;
    HRESULT GetInt(AttributeId, std::int64_t*) override { return E_INVALIDARG; }
    HRESULT GetFloat(AttributeId, double*) override { return E_INVALIDARG; }
    HRESULT GetString(AttributeId, std::string*) override { return E_INVALIDARG; }

    HRESULT GetFlag(ConfigurationId, bool*) override { return E_INVALIDARG; }
    HRESULT GetInt(ConfigurationId, std::int64_t*) override { return E_INVALIDARG; }
    HRESULT SetFlag(ConfigurationId id, bool value) override;
    HRESULT SetInt(ConfigurationId id, std::int64_t value) override;

    HRESULT Enable(bool isExternal) override;
    HRESULT SetLevel(std::uint8_t level) override;
    HRESULT Disable() override;

    // The test's side. Completes the oldest frame the card holds (false when none).
    bool complete(CompletionResult result);
    std::vector<Handed> handed();
    std::vector<SoundBlock> sound();
    std::size_t held();  // frames the card holds
    // Waits (2 s at most) until the card was handed `count` frames.
    bool waitHanded(std::size_t count);

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> refs{1};
    std::set<std::string> refuse;  // "Output", "Keyer", "EnableVideoOutput <flags>"
    std::map<AttributeId, bool> flags;
    std::int64_t streamTime = 0;  // in the mode's time scale
    std::uint32_t bufferedSound = 0;
    std::vector<std::uint32_t> enabledFlags;  // every EnableVideoOutput asked
    std::map<ConfigurationId, std::int64_t> configuration;
    std::string keyer = "off";  // "off", "external 255", "internal 255"
    int audioChannels = 0;
    AudioOutputStreamType streamType = AudioOutputStreamType::Continuous;
    bool playing = false;
    int framesMade = 0;
    IDeckLinkVideoOutputCallback* callback = nullptr;
    std::deque<Ref<IDeckLinkVideoFrame>> queue;
    std::vector<Handed> handed_;
    std::vector<SoundBlock> sound_;
};

// The host a test scripts.
class ScriptedHost final : public PlayoutHost {
public:
    std::optional<DeviceInfo> findDevice(const QString& key) override;
    bool devicesKnown() override { return known; }
    bool driverResponsive() override { return responsive; }
    ProductionFormat production() override { return format; }
    ViewKind viewFor(const std::string& source) override;
    void useView(const ViewKind& view) override { viewUses[view.name] += 1; }
    void releaseView(const ViewKind& view) override { viewUses[view.name] -= 1; }
    void addMultiviewUser(int delta) override { multiviewUsers += delta; }
    std::shared_ptr<AudioTap> addTap(const std::string& source, int channels) override;
    void removeTap(const std::shared_ptr<AudioTap>& tap) override;
    void addFrameHook(FrameHook hook) override { hooks.push_back(std::move(hook)); }
    void watchFrames(std::function<void()> rendered) override { watching = std::move(rendered); }
    void unwatchFrames() override { watching = nullptr; }
    std::string genlockInputId() override { return genlock; }
    void dropCapture(const std::string& name) override { dropped.push_back(name); }
    int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const PixelSink& sink, std::int64_t frame) override;
    bool grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels) override;
    std::int64_t frameCount() override;
    double productionRate() override { return rate; }
    // The clock moves on by `tick` at every reading (a held clock at 0).
    double nowMs() override { return now.fetch_add(tick); }
    bool onGuiThread() override { return gui; }

    // What a grab answers from now on (empty: no picture), and the grabs so far.
    void setGrabbed(std::vector<std::uint8_t> picture);
    std::size_t grabCount();
    // The next drain's read-backs (pixels, age) at that frame count.
    void queueDrain(std::int64_t count, std::vector<std::pair<std::vector<std::uint8_t>, int>> pictures);
    int drains();

    ScriptedCard* card = nullptr;
    DeviceInfo device;  // its `device` is set from `card`
    bool responsive = true;
    bool known = true;
    ProductionFormat format{"64x36", "PAL 25p", 25};
    std::atomic<double> rate{25};
    std::atomic<double> now{1000};
    std::atomic<double> tick{0};
    std::atomic<bool> gui{false};
    std::map<std::string, ViewKind> views;  // source names that show another view than viewFor's own
    std::map<std::string, int> viewUses;
    int multiviewUsers = 0;
    std::vector<std::shared_ptr<AudioTap>> taps;
    std::vector<FrameHook> hooks;
    std::function<void()> watching;
    std::string genlock;
    std::vector<std::string> dropped;
    std::vector<std::string> grabs;  // the capture names grabbed (read after the runner stopped)

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::int64_t, std::vector<std::pair<std::vector<std::uint8_t>, int>>>> drains_;
    std::int64_t count_ = 0;
    int drained_ = 0;
    std::vector<std::uint8_t> grabbed_;
};

// A device record of the card: modes, keying and channels as told.
DeviceInfo cardDevice(ScriptedCard& card, std::vector<ModeInfo> modes, bool external = true, bool internal = true,
                      int channels = 16);
ModeInfo cardMode(const char* name, int width, int height, std::int64_t timeScale, std::int64_t frameDuration,
                  bool interlaced = false);

}  // namespace kvn::decklink::test
