#pragma once
// The source behind every "DeckLink" input: the input side of one DeckLink
// device, its display mode, pixel format and embedded sound chosen from the
// input's settings, the driver's format detection followed, every captured
// frame delivered as a picture (capture_pictures.h), its sound written to the
// input's ring, its data handed to the SDI services, and the signal (size,
// rate, scan, status) reported to the engine. Only the decklink_input
// module makes it (makeDeckLinkSource).
//
// With a key device ("keyDevice" in params) a second device's input opens
// beside the fill (decklink_key.cpp): its frames become alpha planes, and
// the pairer matches each fill with the key captured at the same moment by
// the cards' hardware clocks; the pairs are delivered as pictures with alpha.
//
// GUI thread: construction, start, apply, stop, tick, the destructor.
// Driver callback threads: arrived, onFormatChanged, readAudio (the fill's),
// keyArrived, onKeyFormatChanged (the key's). statusMutex serialises every
// report and guards the status texts; it is never held while the pairer's
// mutex is taken. A report only queues the information to the GUI thread.
// A start before the first enumeration waits for the published list
// without blocking (the notice of decklink_devices.h starts it again).
#include "devices/decklink/camera_provider.h"
#include "devices/decklink/capture_audio.h"
#include "devices/decklink/key_pairer.h"
#include "model/input_source.h"
#include "platform/decklink/api.h"
#include "sources/source.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct InputState;

namespace decklink {
struct DeviceInfo;
struct ModeInfo;

// What a DeckLink input reads of the program: the production's format and
// the device registry's answers (the program's registry of
// decklink_devices.h unless a test gives another).
struct CaptureEnvironment {
    std::function<ProductionFormat()> production;
    std::function<bool()> devicesKnown;
    std::function<std::optional<DeviceInfo>(const QString& key)> findDevice;
    std::function<bool()> isAvailable;
    std::function<bool()> driverResponsive;
    // Asks for the first list without waiting; `notice` runs on `context`'s thread once it is published.
    std::function<void(QObject* context, std::function<void()> notice)> whenListed;

    // Over the program's registry.
    static CaptureEnvironment program(std::function<ProductionFormat()> production);
};
}  // namespace decklink

class DeckLinkSource : public Source {
public:
    // The driver's view of the source; counts references from 1 and lives
    // until the driver lets go. A detached callback (owner null) does nothing.
    class Callback : public decklink::IDeckLinkInputCallback {
    public:
        Callback(DeckLinkSource* owner, bool isKey) : owner_(owner), isKey_(isKey) {}
        decklink::HRESULT QueryInterface(const decklink::IID& iid, void** out) override;
        decklink::ULONG AddRef() override;
        decklink::ULONG Release() override;
        decklink::HRESULT VideoInputFormatChanged(std::uint32_t events, decklink::IDeckLinkDisplayMode* mode,
                                                  std::uint32_t detected) override;
        decklink::HRESULT VideoInputFrameArrived(decklink::IDeckLinkVideoInputFrame* frame,
                                                 decklink::IDeckLinkAudioInputPacket* audio) override;
        void detach() { owner_.store(nullptr); }

    private:
        std::atomic<DeckLinkSource*> owner_;
        const bool isKey_;
        std::atomic<std::int32_t> refCount_{1};
    };

    DeckLinkSource(const InputState& input, decklink::CaptureEnvironment environment);
    ~DeckLinkSource() override;

    void start() override;
    void apply(const InputState& input) override;
    bool isLive() override { return true; }
    // The pairing's figures (key mode only): fills dropped, the state.
    std::int64_t sourceDropped() override;
    bool statusDetail(SourceStatus& out) override;
    void resetStats() override;
    // Key mode: matches fills and keys at the steady clock.
    void tick(double nowMs, const InputState& input) override;

    // Fill callback thread.
    void arrived(decklink::IDeckLinkVideoInputFrame* frame, decklink::IDeckLinkAudioInputPacket* audio);
    void onFormatChanged(std::uint32_t events, decklink::IDeckLinkDisplayMode* mode, std::uint32_t detected);
    // Key callback thread.
    void keyArrived(decklink::IDeckLinkVideoInputFrame* frame);
    void onKeyFormatChanged(std::uint32_t events, decklink::IDeckLinkDisplayMode* mode, std::uint32_t detected);

private:
    // Opens and starts the device; false when it stopped with a reported error.
    bool open(const decklink::DeviceInfo& device);
    void waitForDeviceList();
    void stop();
    void readAudio(decklink::IDeckLinkAudioInputPacket& packet);
    void deliverPicture(decklink::IDeckLinkVideoInputFrame& frame);
    // A fill in key mode: to the pairer, with its capture time.
    void fillArrived(decklink::IDeckLinkVideoInputFrame& frame, std::shared_ptr<void> holder, std::uint8_t* bytes,
                     int width, int height, int rowBytes, decklink::PixelFormat format);

    // The key device (decklink_key.cpp), GUI thread but syncClocks and
    // setKeyStatus (any thread).
    void openKey(const decklink::DeviceInfo& fill, const decklink::ModeInfo& mode, const Json& params,
                 const std::string& fillConnection);
    void startKey();
    void closeKey();
    void restartKey(std::uint32_t mode);
    // Callback thread: the streams again in another mode or pixel format; results ignored.
    static void restartStreams(decklink::IDeckLinkInput& input, decklink::DisplayMode mode,
                               decklink::PixelFormat format, std::uint32_t flags);
    void syncClocks();
    void setKeyStatus(const std::string& text);
    std::string keyLabelText() const;
    // Under the pairer's mutex: the fill with its key's alpha (none: transparent).
    void composeKeyed(decklink::FillFrame& fill, const decklink::KeyPlane* key);
    // Key callback thread: the key frame as an alpha plane; null when it cannot be read.
    std::shared_ptr<std::uint8_t> alphaPlane(decklink::IDeckLinkVideoInputFrame& frame, int width, int height);
    // The signal of a mode: its size, rate (fields for interlaced modes), scan and sound.
    void reportSignal(int width, int height, double fps, bool interlaced);
    void reportStatus(SourceInfo info);
    void reportStatusLocked(SourceInfo info);  // statusMutex held
    void reportError(const std::string& text);
    void setSignalLost(bool lost, int width, int height);
    std::string statusLine() const;  // statusMutex held
    void describeMode(decklink::IDeckLinkDisplayMode& mode, std::uint32_t detected);
    void logOnce(std::atomic<bool>& said, const std::string& text);

    const decklink::CaptureEnvironment environment_;
    InputSource settings_;
    decklink::Ref<decklink::IDeckLinkInput> fillInput_;
    Callback* fillCallback_ = nullptr;  // one reference held while open
    std::atomic<decklink::PixelFormat> fillPixelFormat_{decklink::PixelFormat::Yuv8Bit};
    bool fillFormatDetection_ = false;
    bool fillStarted_ = false;
    bool audioOn_ = true;
    bool forceUyvy_ = false;
    bool keyMode_ = false;
    bool readPackets_ = true;
    bool tenBitCapture_ = false;
    decklink::Ref<decklink::IDeckLink> device_;
    std::atomic<double> modeFps_{25.0};
    mutable std::mutex statusMutex_;
    std::atomic<bool> noSignal_{false};
    std::string keyStatus_;  // statusMutex
    std::string lastStatus_;  // statusMutex
    std::string deviceLabel_;
    decklink::AudioPlan audioPlan_;
    std::vector<float> audioBuffer_;  // callback thread
    std::atomic<bool> saidRowBytes_{false};
    std::atomic<bool> saidPixelFormat_{false};

    // Key mode.
    decklink::Ref<decklink::IDeckLinkInput> keyInput_;
    Callback* keyCallback_ = nullptr;  // one reference held while open
    std::atomic<decklink::PixelFormat> keyPixelFormat_{decklink::PixelFormat::Yuv8Bit};
    bool keyFormatDetection_ = false;
    bool keyStarted_ = false;
    std::atomic<bool> hardwareTimestamps_{true};  // false: the host's steady clock
    std::atomic<std::int64_t> keyClockOffset_{0};  // µs, key clock minus fill clock
    std::atomic<std::int64_t> lastClockSync_{0};   // steady µs
    std::atomic<std::int32_t> fillWidth_{0};
    std::atomic<std::int32_t> fillHeight_{0};
    std::atomic<std::int64_t> fillFrameDuration_{0};  // µs, from the fill's timestamps
    std::atomic<std::uint32_t> fillMode_{0};          // the fill's display mode now
    std::string keyLabel_;  // statusMutex
    std::shared_ptr<std::uint8_t> zeroKeyPlane_;  // pairer's mutex
    std::size_t zeroKeyPlaneSize_ = 0;
    decklink::KeyPairer pairer_;
    // A start waits for the first device list; the notice's receiver.
    bool waitingForList_ = false;
    std::unique_ptr<QObject> listWaiter_;
};

// The factory of the "DeckLink" input type.
std::unique_ptr<Source> makeDeckLinkSource(const InputState& input, decklink::CaptureEnvironment environment);

}  // namespace kvn
