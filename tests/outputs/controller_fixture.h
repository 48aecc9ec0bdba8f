/*
 * Gives a test the two services an outputs controller needs with nothing behind them: a capture
 * host that delivers no picture and a tap host that makes taps without keeping them. Beside them,
 * one helper runs the thread's Qt events until a condition holds, and another turns a thrown
 * ApiError into its text.
 */
#pragma once
// Services for a controller of the test's own: no pictures, taps that go
// nowhere, an event pump and the text of a refused start.
#include "audio/audio_tap.h"
#include "model/api_error.h"
#include "outputs/capture_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kvn::test {

class NoCaptures : public CaptureHost {
public:
    int takeCaptures(const std::string&, const ViewKind&, int, int, CaptureFormat, const Compositor::SurfaceSink&,
                     std::int64_t) override
    {
        return -1;
    }
    int drainCapture(const std::string&, const ViewKind&, int, int, CaptureFormat, const Compositor::PixelSink&,
                     std::int64_t) override
    {
        return 0;
    }
    void dropCapture(const std::string&) override {}
    std::int64_t frameMomentUs() const override { return 0; }
    bool gpuSurfaces() const override { return false; }
};

class Taps : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        return std::make_shared<AudioTap>(name, channels);
    }
    void removeTap(const std::shared_ptr<AudioTap>&) override {}
};

template <class Done> bool pumpFor(Done done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more after the time limit, so a condition that came true during the last sleep
    // still counts.
    return done();
}

inline std::string errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ApiError& error) {
        return error.what();
    }
    // Empty when run returned normally; an exception of another type passes through to the caller.
    return {};
}

}  // namespace kvn::test
