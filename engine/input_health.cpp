// Genlock health: whether the genlock input's pictures arrive at the
// production's rate and regularly enough to pace rendering on them.
#include "engine/frame_pacer.h"

#include "engine/engine_devices.h"
#include "engine/running_sources.h"

#include "model/store.h"
#include "render/compositor.h"
#include "sources/source.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr double kCheckMs = 500.0;
constexpr double kRateTolerance = 0.03;
constexpr double kReportedTolerance = 0.01;
// Jitter, as a share of a period, that starts the warning and that ends it.
constexpr double kJitterStart = 0.3;
constexpr double kJitterEnd = 0.2;

std::string format(const QString& text) { return text.toStdString(); }
}  // namespace

// GUI thread: every tick and whenever the genlock input is chosen.
void FramePacer::checkInputHealth(double now)
{
    if (now - lastHealthCheck_ < kCheckMs && now >= lastHealthCheck_)
        return;
    lastHealthCheck_ = now;

    std::string text;
    Source* source = sources_.ownSource(genlockInput_);
    double measured = 0;
    if (!genlockInput_.empty()) {
        measured = source ? source->measuredRate() : 0.0;
        const double rate = frameRate_;
        const double d = std::max(rate, 1.0);
        if (measured > 0) {
            if (std::abs(measured - rate) / d < kRateTolerance) {
                const double jitter = source->jitterMs.load();
                const double limit = 1000.0 / d * (genlockHealth_.empty() ? kJitterStart : kJitterEnd);
                if (jitter > limit)
                    text = format(QStringLiteral("frames arrive irregularly (\u00b1%1 ms)").arg(jitter, 0, 'f', 0));
            } else {
                text = format(QStringLiteral("input delivers %1 frames/s, production %2")
                                  .arg(measured, 0, 'f', 2)
                                  .arg(rate, 0, 'f', 2));
            }
        } else if (const InputState* input = store_.inputByKey(genlockInput_)) {
            const double reported = input->fps;
            if (reported > 0 && std::abs(reported - rate) / d >= kReportedTolerance &&
                std::abs(reported - 2 * rate) / std::max(2 * rate, 1.0) >= kReportedTolerance)
                text = format(QStringLiteral("%1 fps \u2260 %2 fps").arg(reported, 0, 'f', 2).arg(rate, 0, 'f', 2));
        }
    }
    genlockHealth_ = text;

    if (Compositor* compositor = devices_.compositor()) {
        Source* pacing = genlockInput_.empty() ? nullptr : sources_.sourceFor(genlockInput_);
        compositor->setGenlock(pacing && text.empty() && pacing->measuredRate() > 0);
    }
}

}  // namespace kvn
