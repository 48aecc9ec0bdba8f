/*
 * Turns a finished take into frame-based data for the timeline writers. buildEditPlan sorts the
 * files into picture and sound, fixes the frame rate, measures each file, and takes the longest
 * picture file as the timeline length. buildCuts then converts the recorded programme switches
 * into frame ranges on that timeline. The rate has to come first, since measuring and cutting both
 * convert time through it.
 */
#include "outputs/nle/edit_plan.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

namespace kvn::nle {

namespace {

struct NtscRate {
    double fps;
    std::int64_t den;
    int timebase;
};

constexpr NtscRate kNtscRates[] = {
    {23.976, 24000, 24}, {29.97, 30000, 30}, {47.952, 48000, 48}, {59.94, 60000, 60}, {119.88, 120000, 120},
};

// The sort rank: Master 0, other labelled files 1, unlabelled files 2.
int audioOrder(const TakeFile& file)
{
    if (file.label == "Master")
        return 0;
    return file.label.empty() ? 2 : 1;
}

}  // namespace

Rate rateFor(double fps)
{
    // The tolerance keeps neighbours apart: 24 is 0.024 away from 23.976, so it stays a whole
    // rate, while 29.97 becomes 1001/30000.
    for (const NtscRate& row : kNtscRates)
        if (std::abs(row.fps - fps) < 0.01)
            return {1001, row.den, row.timebase, true};
    // Infinity and NaN are replaced and the range is clamped before the cast, because converting
    // an out-of-range double to int is undefined.
    const double rounded = std::isfinite(fps) ? std::round(fps) : 1.0;
    const int whole = int(std::clamp(rounded, 1.0, 1000000.0));
    return {1, whole, whole, false};
}

std::int64_t msToFrames(double ms, const Rate& rate)
{
    // 1000 ms at 1001/30000 is 29.97 frames, which rounds to 30.
    return std::int64_t(std::llround(ms / 1000.0 * double(rate.den) / double(rate.num)));
}

std::int64_t probeFrameCount(const std::string& path, const Rate& rate)
{
    AVFormatContext* format = nullptr;
    // A failed open frees the context itself; after a successful one every return path has to
    // close it.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return -1;
    }
    // The container duration is in microseconds. An unknown one is a negative marker, which leaves
    // -1 here.
    double seconds = format->duration >= 1 ? double(format->duration) / 1000000.0 : -1;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        if (stream->nb_frames > 0) {
            // Copied out first, because closing frees the stream.
            const std::int64_t frames = stream->nb_frames;
            avformat_close_input(&format);
            return frames;
        }
        if (stream->duration > 0)
            seconds = double(stream->duration) * double(stream->time_base.num) / double(stream->time_base.den);
    }
    avformat_close_input(&format);
    if (!(seconds > 0))
        return -1;
    // The small addition keeps a product such as 249.9999999 from being floored to 249 when the
    // file holds 250 frames.
    return std::int64_t(std::floor(seconds * double(rate.den) / double(rate.num) + 0.000001));
}

std::vector<Cut> buildCuts(const Take& take, const std::vector<TakeFile>& videoFiles, std::int64_t timelineLength,
                           const Rate& rate)
{
    int programIndex = -1;
    for (std::size_t i = 0; i < videoFiles.size(); ++i)
        if (videoFiles[i].isProgramOutput)
            programIndex = int(i);
    const auto frameOf = [&](const ProgramSwitch& s) {
        return std::clamp<std::int64_t>(msToFrames(s.ms, rate), 0, std::max<std::int64_t>(timelineLength, 0));
    };
    std::vector<Cut> cuts;
    const std::vector<ProgramSwitch>& switches = take.switches;
    for (std::size_t k = 0; k < switches.size(); ++k) {
        const std::int64_t start = frameOf(switches[k]);
        const std::int64_t end = k + 1 < switches.size() ? frameOf(switches[k + 1]) : timelineLength;
        if (end <= start)
            continue;  // two switches in one frame: the later one holds it
        int angle = -1;
        for (std::size_t i = 0; i < videoFiles.size() && angle < 0; ++i)
            if (!videoFiles[i].key.empty() && videoFiles[i].key == switches[k].key)
                angle = int(i);
        // A switch to something that was not recorded shows the programme recording if there is
        // one, otherwise holds the previous angle, or angle 0 at the start.
        if (angle < 0)
            angle = programIndex >= 0 ? programIndex : (cuts.empty() ? 0 : cuts.back().angle);
        // Switches that resolve to the same angle become one cut. At 25 fps, a at 0 ms and b at
        // 1000 ms on 50 frames give 0-25 and 25-50.
        if (!cuts.empty() && cuts.back().angle == angle && cuts.back().end == start)
            cuts.back().end = end;
        else
            cuts.push_back({angle, start, end});
    }
    if (cuts.empty() && timelineLength > 0)
        cuts.push_back({std::max(programIndex, 0), 0, timelineLength});
    // Pulls the first cut back to 0 and ties each start to the end before it, so the writers can
    // rely on a timeline without gaps.
    for (std::size_t k = 0; k < cuts.size(); ++k)
        cuts[k].start = k == 0 ? 0 : cuts[k - 1].end;
    if (!cuts.empty())
        cuts.back().end = timelineLength;
    return cuts;
}

std::optional<EditPlan> buildEditPlan(std::shared_ptr<const Take> take, std::string& error)
{
    EditPlan plan;
    for (const TakeFile& file : take->files) {
        if (file.video)
            plan.videoFiles.push_back(file);
        else if (file.audio)
            plan.audioFiles.push_back(file);
    }
    if (plan.videoFiles.empty()) {
        error = kNoVideoRecordings;
        return std::nullopt;
    }
    std::stable_sort(plan.audioFiles.begin(), plan.audioFiles.end(),
                     [](const TakeFile& a, const TakeFile& b) { return audioOrder(a) < audioOrder(b); });
    plan.rate = rateFor(take->fps);
    plan.takeFrames = msToFrames(take->endMs - take->startMs, plan.rate);
    const auto measure = [&](const TakeFile& file) {
        const std::int64_t frames = probeFrameCount(file.path, plan.rate);
        // A file that cannot be measured is assumed to run for the whole take.
        return frames > 0 ? frames : plan.takeFrames;
    };
    for (const TakeFile& file : plan.videoFiles)
        plan.videoFrames.push_back(measure(file));
    for (const TakeFile& file : plan.audioFiles)
        plan.audioFrames.push_back(measure(file));
    // The early return above guarantees at least one element to dereference.
    const std::int64_t longest = *std::max_element(plan.videoFrames.begin(), plan.videoFrames.end());
    plan.timelineLength = longest > 0 ? longest : plan.takeFrames;
    plan.cuts = buildCuts(*take, plan.videoFiles, plan.timelineLength, plan.rate);
    // Moved last, since buildCuts still reads the take through this pointer.
    plan.take = std::move(take);
    return plan;
}

}  // namespace kvn::nle
