#include "outputs/encoder/encoder_pace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvn::enc {

namespace {

constexpr double kSmoothing = 0.1;
constexpr double kMostSampleShare = 4.0;  // of the average (or a period), one encode's cost at most
constexpr double kKeepsUpShare = 0.8;
constexpr double kHoldUs = 80'000;
constexpr int kHoldAtMostFrames = 3;  // no hole passes three frames
constexpr double kAllFrames = 2.0;    // a share that keeps up with every frame
constexpr double kFadeUsPerUs = 0.05;  // 50 ms a second
constexpr double kMaxLagUs = 2'000'000;
constexpr std::int64_t kWindowUs = 1'000'000;
constexpr double kBehindShare = 0.05;
constexpr std::int64_t kLatestArrivalUs = 10'000'000;  // later than this, a picture is on another clock
constexpr std::int64_t kBehindAtLeast = 2;
constexpr double kCatchUpUs = 500'000;   // catching up, back within the bound in this time
constexpr double kMostHoldSeconds = 2.0;  // the widest gap while catching up

double faded(double peak, double elapsedUs) { return std::max(0.0, peak - elapsedUs * kFadeUsPerUs); }

}  // namespace

EncoderPace::EncoderPace(double fps) : periodUs_(1e6 / std::max(fps, 1.0)) {}

void EncoderPace::pictureArrived(std::int64_t ptsUs, std::int64_t nowUs)
{
    onClock_ = ptsUs <= nowUs + std::int64_t(periodUs_) && nowUs - ptsUs <= kLatestArrivalUs;
    if (!onClock_)
        return;
    const double since = lastArrivalUs_ > 0 ? double(nowUs - lastArrivalUs_) : 0.0;
    latencyUs_ = std::max(faded(latencyUs_, since), double(nowUs - ptsUs));
    if (lastArrivalUs_ > 0)
        spacingUs_ = std::max(faded(spacingUs_, since), double(ptsUs - lastPtsUs_));
    lastArrivalUs_ = nowUs;
    lastPtsUs_ = ptsUs;
}

void EncoderPace::encoded(std::int64_t us)
{
    // The first encode also starts the encoder (its threads, its first
    // analysis): it would set the pace of a whole second.
    if (++encodes_ == 1)
        return;
    // One encode the machine held up for seconds is a stall, which what
    // waits for the encoder tells, not what a frame costs: it counts as
    // four times the average at most, so a cost that grows is followed
    // within a few frames.
    const double sample = averageUs_ == 0 ? double(us) : std::min(double(us), kMostSampleShare * std::max(averageUs_, periodUs_));
    averageUs_ = averageUs_ == 0 ? sample : averageUs_ + kSmoothing * (sample - averageUs_);
}

bool EncoderPace::keepsUp() const { return averageUs_ < kKeepsUpShare * periodUs_; }

double EncoderPace::share(std::int64_t behindUs) const
{
    const double share = averageUs_ <= 0 ? kAllFrames : std::min(kAllFrames, kKeepsUpShare * periodUs_ / averageUs_);
    return catchingUp(behindUs) ? std::min(share, 1.0 / holdFrames(behindUs)) : share;
}

int EncoderPace::holdFrames(std::int64_t behindUs) const
{
    const int hold = std::clamp(int(kHoldUs / periodUs_), 1, kHoldAtMostFrames);
    if (!catchingUp(behindUs))
        return hold;
    // Each encoded frame costs its time and gains the frames up to the next
    // one: what waits shrinks by the excess and the half second's own time.
    const double costUs = averageUs_ > 0 ? averageUs_ : periodUs_;
    const double excessUs = double(behindUs - kMostWaitUs) + kCatchUpUs;
    const int wide = int(std::ceil(excessUs * costUs / (kCatchUpUs * periodUs_)));
    const int widest = std::max(hold + 1, int(kMostHoldSeconds * 1e6 / periodUs_));
    return std::clamp(wide, hold + 1, widest);
}

std::int64_t EncoderPace::lagUs() const
{
    return std::int64_t(std::min(latencyUs_ + spacingUs_ + periodUs_, kMaxLagUs));
}

bool EncoderPace::fallsBehind(std::int64_t nowUs)
{
    if (windowStartUs_ == 0) {
        windowStartUs_ = nowUs;
        windowRepeats_ = encoderRepeats_;
        return false;
    }
    if (nowUs - windowStartUs_ < kWindowUs)
        return false;
    const double frames = double(nowUs - windowStartUs_) / periodUs_;
    const std::int64_t repeats = encoderRepeats_ - windowRepeats_;
    windowStartUs_ = nowUs;
    windowRepeats_ = encoderRepeats_;
    if (reported_ || repeats < kBehindAtLeast || double(repeats) < kBehindShare * frames)
        return false;
    reported_ = true;
    return true;
}

const char* codecLabel(const char* codec)
{
    static const struct {
        const char* family;
        const char* label;
    } labels[] = {{"h264", "H.264"},   {"hevc", "HEVC"},   {"av1", "AV1"},       {"mpeg2", "MPEG-2"},
                  {"prores", "ProRes"}, {"dnxhd", "DNxHD"}, {"mjpeg", "MJPEG"},   {"rawvideo", "Raw video"},
                  {"dvvideo", "DV"},    {"wmv1", "WMV"},    {"wmv2", "WMV"}};
    for (const auto& entry : labels)
        if (std::strcmp(entry.family, codec) == 0)
            return entry.label;
    return codec;
}

}  // namespace kvn::enc
