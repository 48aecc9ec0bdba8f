#pragma once
// The monitor folder of a playout device: what a test looks at instead of
// a screen on the card's connector.
//   frame.<2vuy|v210|BGRA>  the newest frame on the wire, replaced whole
//                           (at most five times a second, and at the end)
//   frame.json              {width, height, rowBytes, pixelFormat, keyer, frames}
//   frames.jsonl            a line per completed frame: slot (-1 for frames
//                           shown at once), result, timecodes, packets, hdr
//   audio.s32le             the sound played, in the card's channels
// The folder's files start afresh with the rig.
#include "platform/decklink/sim/loop.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kvn::decklink::sim {

class Monitor {
public:
    explicit Monitor(std::string folder);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool enabled() const { return !folder_.empty(); }

    struct Keyer {
        bool on = false;
        bool external = false;
        int level = 255;
    };
    // The frame that went on the wire at `atUs` (the `shownCount`th).
    void shown(std::shared_ptr<const ShownFrame> frame, std::int64_t atUs, std::int64_t shownCount, Keyer keyer);
    // Writes the newest frame if it has not been written yet.
    void flush();
    void completed(std::int64_t slot, std::string_view result, const ShownFrame& frame);
    void sound(const std::int32_t* samples, std::size_t sampleFrames, int channels);

private:
    void writeFrameLocked();
    std::FILE* openLocked(std::FILE** file, const char* name);

    std::string folder_;
    std::mutex mutex_;
    std::shared_ptr<const ShownFrame> newest_;
    std::int64_t newestCount_ = 0;
    Keyer keyer_;
    bool written_ = true;
    std::optional<std::int64_t> lastWriteUs_;
    std::string lastFormat_;
    std::FILE* lines_ = nullptr;
    std::FILE* audio_ = nullptr;
    std::int64_t linesBytes_ = 0;
    std::int64_t audioBytes_ = 0;
};

// The JSON of a frame's timecodes, packets and HDR items, as the monitor writes them.
std::string shownFrameJson(std::int64_t slot, std::string_view result, const ShownFrame& frame);

}  // namespace kvn::decklink::sim
