/*
 * Puts a DeckLinkSource on simulated cards described in JSON. A test makes devices with camera(),
 * hands them to rig(), which installs them and creates the registry, starts the input with open(),
 * and then moves the stepped clock with frames(). The source reaches the registry and the
 * production format only through the functions of environment(), so rig() must come before open()
 * and the source must go before the registry. What the source tells the outside is collected in
 * the hooks and in the list of reports, each behind a mutex of its own.
 */
#pragma once
// What the DeckLink input tests share: a DeckLinkSource over the simulated
// rig on the stepped clock, a registry of its own, SDI hooks that record
// what they are handed, the reports the source sent, and the warnings
// logged.
#include "devices/decklink/decklink_source.h"
#include "devices/decklink/device_registry.h"
#include "devices/decklink/sdi_hooks.h"
#include "sim_fixture.h"

#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <mutex>

namespace kvn::decklink::test {

constexpr int kWidth = 64, kHeight = 36;
constexpr std::int64_t kFrameUs = 20'000;  // 50p

inline std::vector<std::uint8_t> uyvyFrame(int k)
{
    std::vector<std::uint8_t> bytes(std::size_t(kWidth) * 2 * kHeight);
    // Values stay within 16 to 215. Each k shifts the pattern by 50, so pictures 0, 1 and 2 start
    // with 16, 66 and 116 and can be told apart; k = 4 would repeat picture 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(16 + (i * 3 + std::size_t(k) * 50) % 200);
    return bytes;
}

// The mutex is public so that a test can hold it while reading the lists. It must not be held
// across source.reset(): ending the source calls forgetInput, which takes the same mutex and would
// block for good.
class RecordingHooks : public sdi::DeviceHooks {
public:
    void ingestInputFrame(const std::string&, sdi::InputFrameData&& frame, double fps) override
    {
        std::lock_guard lock(mutex);
        frames.push_back(std::move(frame));
        lastFps = fps;
    }
    void setInputSignal(const std::string&, const nlohmann::ordered_json& signal) override
    {
        std::lock_guard lock(mutex);
        signals.push_back(signal);
    }
    void forgetInput(const std::string& id) override
    {
        std::lock_guard lock(mutex);
        forgotten.push_back(id);
    }
    std::mutex mutex;
    std::vector<sdi::InputFrameData> frames;
    std::vector<nlohmann::ordered_json> signals;
    std::vector<std::string> forgotten;
    double lastFps = 0;
};

// Warnings logged while it lives.
struct Warnings {
    // Messages of other types are swallowed while this lives, since record() passes nothing on to
    // the previous handler.
    Warnings() { previous = qInstallMessageHandler(&Warnings::record); }
    ~Warnings() { qInstallMessageHandler(previous); }
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            texts() << text;
    }
    static QStringList& texts()
    {
        // Qt takes a plain function pointer as handler, so the list is static. It outlives each
        // Warnings object, which is why SetUp empties it.
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
};

class DeckLinkCapture : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        hooks = std::make_shared<RecordingHooks>();
        sdi::installDeviceHooks(hooks);
        Warnings::texts().clear();
    }
    void TearDown() override
    {
        // The order matters: the source's environment dereferences the registry, and the source
        // still reports its end to the hooks, so both must outlast it.
        source.reset();
        registry.reset();
        sdi::installDeviceHooks(nullptr);
        SimTest::TearDown();
    }

    json camera(const std::string& name, json signal = json::object(), json extra = json::object())
    {
        std::vector<std::uint8_t> video;
        for (int k = 0; k < 3; ++k) {
            const auto f = uyvyFrame(k);
            video.insert(video.end(), f.begin(), f.end());
        }
        writeFile("camera.2vuy", video);
        json base = {{"mode", "p50"}, {"video", "camera.2vuy"}};
        // An argument written as {} arrives as a null value, on which update() would throw. The
        // update is shallow: a key given in `extra`, such as "signal", replaces the whole default
        // value.
        if (signal.is_object())
            base.update(signal);
        json device = {{"name", name}, {"capture", true}, {"formatDetection", true}, {"audioChannels", 16},
                       {"modes", json::array({modeJson("p50", kWidth, kHeight, "50"), modeJson("p25", kWidth, kHeight, "25")})},
                       {"signal", base}};
        if (extra.is_object())
            device.update(extra);
        return device;
    }
    // Sound of `channels` channels whose sample is channel * 1000 + frame (mod 1000).
    std::string countingSound(int channels)
    {
        std::vector<std::uint8_t> bytes(std::size_t(48000) * std::size_t(channels) * 4);
        for (int f = 0; f < 48000; ++f)
            for (int c = 0; c < channels; ++c) {
                // The shift puts the number into the upper half of the 32-bit sample: channel 2 at
                // frame 5 is 2005 << 16. Up to 31 channels fit, as 31999 is still below 32768.
                const std::int32_t value = ((c + 1) * 1000 + f % 1000) << 16;
                std::memcpy(&bytes[(std::size_t(f) * std::size_t(channels) + std::size_t(c)) * 4], &value, 4);
            }
        writeFile("sound.s32le", bytes);
        return "sound.s32le";
    }
    void rig(json devices, DeviceRegistry::Options options = {})
    {
        install({{"devices", devices}});
        registry = std::make_unique<DeviceRegistry>(std::move(options));
    }
    CaptureEnvironment environment()
    {
        CaptureEnvironment e;
        // Read at each call, so a test can change `production` between two openings without a new
        // registry.
        e.production = [this] { return production; };
        e.devicesKnown = [this] { return registry->enumerated(); };
        e.findDevice = [this](const QString& key) { return registry->findDevice(key); };
        e.isAvailable = [this] { return registry->isAvailable(); };
        e.driverResponsive = [this] { return registry->driverResponsive(); };
        e.whenListed = [this](QObject* context, std::function<void()> notice) {
            std::lock_guard lock(listenersMutex);
            // The listener is stored before the start is requested, so a list published at once
            // still finds it.
            listeners.push_back({context, std::move(notice)});
            registry->requestStart();
        };
        return e;
    }
    // Opens the device of `source` (JSON of an InputSource) as input "in1".
    DeckLinkSource& open(json sourceJson, bool listFirst = true)
    {
        if (listFirst)
            registry->devices(false);
        InputState input;
        input.key = "in1";
        input.type = "DeckLink";
        input.source = sourceJson.get<InputSource>();
        source = std::make_unique<DeckLinkSource>(input, environment());
        // Must be set before start(), which already sends its first report. The reports of several
        // openings in one test add up in `infos` unless the test clears them.
        source->onInfo = [this](const SourceInfo& info) {
            std::lock_guard lock(infosMutex);
            infos.push_back(info);
        };
        source->start();
        return *source;
    }
    std::vector<SourceInfo> reports()
    {
        std::lock_guard lock(infosMutex);
        return infos;
    }
    std::string lastError()
    {
        const auto all = reports();
        // Looks at the newest report only; an empty string means either no report yet or a last
        // report without an error.
        return all.empty() || !all.back().error ? std::string() : *all.back().error;
    }
    FramePtr latest() { return source->feed->latestFrame(); }
    std::int64_t pictures() { return source->feed->serial.load(); }
    static void frames(int n) { sim::advanceUs(n * kFrameUs); }
    // The registry's notice to the listeners, queued to their threads.
    void publish()
    {
        std::lock_guard lock(listenersMutex);
        // The QPointer turns null when its object is destroyed, so a source that has gone is
        // skipped. The others get the notice through the event loop of their own thread, not on
        // the publishing one.
        for (const auto& [context, notice] : listeners)
            if (context)
                QMetaObject::invokeMethod(context.data(), notice, Qt::QueuedConnection);
    }

    ProductionFormat production{"64x36", "PAL 50p", 50};
    std::shared_ptr<RecordingHooks> hooks;
    std::unique_ptr<DeviceRegistry> registry;
    std::unique_ptr<DeckLinkSource> source;
    std::mutex infosMutex;
    std::vector<SourceInfo> infos;
    std::mutex listenersMutex;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
};

inline json sourceOf(const std::string& device, json params = json::object(), json extra = json::object())
{
    json source = {{"deviceId", "name:" + device + "#1"}, {"deviceLabel", device}, {"resolution", "p50"},
                   {"params", params}};
    // Keys in `extra` win over the defaults, so a test can swap the deviceId and keep the label.
    source.update(extra);
    return source;
}

}  // namespace kvn::decklink::test
