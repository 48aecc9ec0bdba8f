#pragma once
// What DeckLink playout uses of the rest of the program: the device
// registry, the production's format and rate, the compositor's captures and
// frame hook, view demand, the audio taps and the genlock input. The
// program's host (programPlayoutHost) goes to the engine the output module
// is given; tests hand the output unit a host of their own
// (decklink_outputs.h: setOutputHost). Each operation says its thread.
#include "devices/decklink/camera_provider.h"
#include "devices/decklink/device_info.h"
#include "render/capture_format.h"
#include "render/view_kind.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct AudioTap;

namespace decklink {

class PlayoutHost {
public:
    using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
    using FrameHook = std::function<void(std::int64_t frame, double frameRate)>;

    virtual ~PlayoutHost();

    // --- GUI thread ---
    virtual std::optional<DeviceInfo> findDevice(const QString& key) = 0;
    // A device list has been published (an empty answer above means none).
    virtual bool devicesKnown() = 0;
    virtual bool driverResponsive() = 0;
    // The display settings (outputSize, frameRate text) and the engine's rate.
    virtual ProductionFormat production() = 0;
    // A source name ("Output", "MultiView2", "Input 3" …) as the view it shows.
    virtual ViewKind viewFor(const std::string& source) = 0;
    // One use more or less of an input's view, and of the MultiView.
    virtual void useView(const ViewKind& view) = 0;
    virtual void releaseView(const ViewKind& view) = 0;
    virtual void addMultiviewUser(int delta) = 0;
    virtual std::shared_ptr<AudioTap> addTap(const std::string& source, int channels) = 0;
    virtual void removeTap(const std::shared_ptr<AudioTap>& tap) = 0;
    // Registers a compositor frame hook (once per process; never removed).
    virtual void addFrameHook(FrameHook hook) = 0;
    // Calls `rendered` after every frame step while watched; one watch at a time.
    virtual void watchFrames(std::function<void()> rendered) = 0;
    virtual void unwatchFrames() = 0;
    virtual std::string genlockInputId() = 0;
    // Any thread: removes a capture and its buffers (no GPU context needed).
    virtual void dropCapture(const std::string& name) = 0;

    // --- Playout thread (and the frame hook) ---
    virtual int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             const PixelSink& sink, std::int64_t frame) = 0;
    virtual bool grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             std::vector<std::uint8_t>& pixels) = 0;
    virtual std::int64_t frameCount() = 0;
    // Any thread, without a lock: the production's frames per second.
    virtual double productionRate() = 0;
    // Any thread: the steady clock in milliseconds.
    virtual double nowMs() = 0;
    // True on the thread the application runs its event loop on.
    virtual bool onGuiThread() = 0;
};

}  // namespace decklink

class Engine;

namespace decklink {
// The program's host over the engine and the device registry; made on first use.
PlayoutHost& programPlayoutHost(Engine& engine);
}  // namespace decklink
}  // namespace kvn
