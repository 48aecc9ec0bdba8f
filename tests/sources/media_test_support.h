/*
 * Tests build a PlayedMedia, which starts a source at once, and then drive it from their own
 * thread: opened() ticks until the first report is in, and tickUntil() and tickFor() carry on from
 * there. centre() and soundPeaks() sample the picture feed and the audio ring, and near() compares
 * a sampled colour. Reports are written and copied under one mutex, so a check may read them
 * between ticks.
 */
#pragma once
// A media source on a generated file, ticked by the test as the engine
// would, with what it reports kept for the checks.
#include "audio/audio_ring.h"
#include "sources/media_source.h"
#include "source_test_support.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn::test {

inline std::string mediaFile(const std::string& name)
{
    return qEnvironmentVariable("KVN_TEST_MEDIA").toStdString() + "/" + name;
}

struct PlayedMedia {
    InputState input;
    std::unique_ptr<MediaSource> source;
    std::mutex mutex;
    std::vector<SourceInfo> reports;
    int completed = 0;

    PlayedMedia(const std::string& type, const std::string& path,
                const std::function<void(MediaOptions&)>& tweak = {})
        : input(makeInput(type))
    {
        MediaOptions options;
        options.path = path;
        options.audioOnly = type == "AudioFile";
        if (tweak)
            tweak(options);
        // The callbacks are set between construction and start(), so that a report made as soon as
        // the source starts is kept too.
        source = std::make_unique<MediaSource>(input, options);
        source->onInfo = [this](const SourceInfo& info) {
            std::lock_guard lock(mutex);
            reports.push_back(info);
        };
        source->onCompleted = [this] { ++completed; };
        source->start();
    }

    std::vector<SourceInfo> reported()
    {
        std::lock_guard lock(mutex);
        return reports;
    }

    // Ticks every 10 ms, as the engine would, until `done` or the time is up.
    bool tickUntil(const std::function<bool()>& done, int ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            source->tick(0, input);
            // Asked after the tick, so what this tick brought about ends the wait without another
            // sleep. With `ms` at 0 nothing is ticked and the answer is false.
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void tickFor(int ms)
    {
        tickUntil([] { return false; }, ms);
    }

    bool opened()
    {
        return tickUntil([this] { return !reported().empty(); });
    }

    // Converts just the one middle pixel. Without a frame the result is 0, which has alpha 0 and
    // so differs from opaque black.
    QRgb centre()
    {
        const FramePtr frame = source->feed->latestFrame();
        if (!frame)
            return 0;
        const QImage image = frame->toImage(QRect(frame->width / 2, frame->height / 2, 1, 1));
        return image.isNull() ? 0 : image.pixel(0, 0);
    }

    std::shared_ptr<AudioRing> ring() { return std::atomic_load(&source->audio); }

    // Peaks per channel of what the ring holds after `ms` of ticking; the
    // test is the ring's consumer.
    std::vector<float> soundPeaks(int ms)
    {
        // The ring is used unchecked, so call this only once the source has one.
        std::shared_ptr<AudioRing> r = ring();
        std::vector<float> peaks(std::size_t(r->channels()), 0.0f);
        std::vector<float> block(std::size_t(480 * r->channels()));
        tickUntil(
            [&] {
                // Drains the ring until a read gives nothing. Samples are interleaved: in stereo,
                // sample 5 belongs to channel 5 % 2 = 1.
                while (const std::uint64_t n = r->read(block.data(), 480))
                    for (std::uint64_t i = 0; i < n * std::uint64_t(r->channels()); ++i)
                        peaks[i % std::uint64_t(r->channels())] =
                            std::max(peaks[i % std::uint64_t(r->channels())], std::abs(block[i]));
                return false;
            },
            ms);
        return peaks;
    }
};

inline bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

}  // namespace kvn::test
