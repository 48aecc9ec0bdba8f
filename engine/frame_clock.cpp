/*
 * Implements the engine clock on a QElapsedTimer and a single-shot QTimer, whose timeout calls
 * whatever `fire` holds at that moment.
 */
#include "engine/frame_clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace kvn {

namespace {
class SteadyFrameClock final : public FrameClock {
public:
    SteadyFrameClock()
    {
        elapsed_.start();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        // `fire` is looked up at each timeout, so the pacer may set it after construction.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire)
                fire();
        });
    }

    // Nanoseconds keep the fraction: 1,500,000 ns reads as 1.5 ms.
    double nowMs() const override { return double(elapsed_.nsecsElapsed()) / 1e6; }
    void arm(int ms) override { timer_.start(ms < 0 ? 0 : ms); }
    void stop() override { timer_.stop(); }
    bool armed() const override { return timer_.isActive(); }

private:
    QElapsedTimer elapsed_;
    QTimer timer_;
};
}  // namespace

std::unique_ptr<FrameClock> makeSteadyFrameClock() { return std::make_unique<SteadyFrameClock>(); }

}  // namespace kvn
