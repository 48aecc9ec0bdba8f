/*
 * Runs a capture for the command line tools and records what it delivers. openCapture finds the
 * device and mode, registers a Recorder as the input's callback and starts the streams; from then
 * on the driver's calls fill the files and counters. The wait and count functions read those
 * counters under the recorder's mutex, which the frame callback also holds while it writes.
 * closeCapture stops the input but keeps the recorder, so captureSummary still works afterwards.
 */
#include "platform/decklink/sim/cli/cli_support.h"

#include "platform/decklink/sim/control.h"
#include "platform/decklink/sim/frames.h"
#include "platform/decklink/sim/monitor.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace kvn::decklink::sim {

using nlohmann::json;

// The reverse of fourcc, most significant byte first: 0x76696F73 gives "vios".
std::string codeText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char(code >> (24 - 8 * i));
    return text;
}

// Returns 1 so that a caller can report and leave in one statement.
int fail(const std::string& why)
{
    std::fprintf(stderr, "kvn-decklink-sim: %s\n", why.c_str());
    return 1;
}

// A null iterator gives an empty list. `mode.out()` releases the previous mode before each Next,
// so no reference piles up in the loop.
std::vector<Mode> modesOf(IDeckLinkDisplayModeIterator* iterator)
{
    std::vector<Mode> modes;
    Ref<IDeckLinkDisplayMode> mode;
    while (iterator && iterator->Next(mode.out()) == S_OK && mode) {
        Mode m;
        mode->GetName(&m.name);
        m.code = mode->GetDisplayMode();
        m.width = mode->GetWidth();
        m.height = mode->GetHeight();
        mode->GetFrameRate(&m.duration, &m.scale);
        m.dominance = mode->GetFieldDominance();
        modes.push_back(m);
    }
    return modes;
}

namespace {

// Frames per second from arrival times: the slope of a least-squares line.
double measuredRate(const std::vector<std::int64_t>& arrivalsUs)
{
    const std::size_t n = arrivalsUs.size();
    // One arrival has no interval, and the slope's denominator below would be zero.
    if (n < 2)
        return 0;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i), y = double(arrivalsUs[i] - arrivalsUs[0]) / 1e6;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    // The slope is seconds per frame. Arrivals at 0, 40000 and 80000 us give (3 * 0.2 - 3 * 0.12)
    // / (3 * 5 - 9) = 0.04, so 25 frames per second.
    const double slope = (double(n) * sumXY - sumX * sumY) / (double(n) * sumXX - sumX * sumX);
    return slope > 0 ? 1 / slope : 0;
}

}  // namespace

// Writes what a capture delivers: the frames with a signal, their sound and a log line each.
class Recorder final : public IDeckLinkInputCallback {
public:
    // An empty path leaves its stream unopened, so no file is created for it.
    Recorder(IDeckLinkInput* input, const CliOptions& o, const std::string& video, const std::string& audio,
             const std::string& log, int frames)
        : input_(input), options_(o), wanted_(frames)
    {
        if (!video.empty())
            video_.open(video, std::ios::binary | std::ios::trunc);
        if (!audio.empty())
            audio_.open(audio, std::ios::binary | std::ios::trunc);
        if (!log.empty())
            log_.open(log, std::ios::trunc);
    }

    HRESULT QueryInterface(const IID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only reported: reaching zero deletes nothing, as openCapture puts the recorder
    // in a unique_ptr.
    ULONG AddRef() override { return ULONG(++refs_); }
    ULONG Release() override { return ULONG(--refs_); }  // lives on the stack of its command

    HRESULT VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected) override
    {
        // Counted even when detection is off. This callback does not take the mutex, hence the
        // atomic.
        ++formatChanges_;
        if (!options_.detect || !mode)
            return S_OK;
        input_->PauseStreams();
        // Restarts the input in the mode the card reported. The detection flag is passed again so
        // that later changes are reported too, and the flush drops what was queued before the
        // switch.
        input_->EnableVideoInput(mode->GetDisplayMode(), options_.pixelFormat, VideoInputEnableFormatDetection);
        input_->FlushStreams();
        input_->StartStreams();
        return S_OK;
    }

    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket* audio) override
    {
        if (!frame)
            return S_OK;
        const std::int64_t now = nowUs();
        std::lock_guard lock(mutex_);
        // Frames without a signal are counted apart: they reach no file and do not bring the
        // capture nearer to its wanted number.
        if (frame->GetFlags() & FrameHasNoInputSource) {
            ++noSignal_;
            finished_.notify_all();
            return S_OK;
        }
        // Frames that arrive after the wanted number are ignored, so the files do not grow past it
        // while the streams still run.
        if (done())
            return S_OK;
        void* bytes = nullptr;
        // Whole rows are written, including any padding that GetRowBytes counts.
        if (frame->GetBytes(&bytes) == S_OK && video_)
            video_.write(static_cast<const char*>(bytes), std::streamsize(frame->GetRowBytes()) * frame->GetHeight());
        std::int32_t sampleFrames = 0;
        void* samples = nullptr;
        if (audio && audio->GetBytes(&samples) == S_OK && samples) {
            sampleFrames = audio->GetSampleFrameCount();
            // Four bytes a sample, matching the Int32 type openCapture enables: 1920 sample frames
            // of 2 channels are 15360 bytes.
            if (audio_)
                audio_.write(static_cast<const char*>(samples), std::streamsize(sampleFrames) * options_.audioChannels * 4);
        }
        if (log_) {
            WireRules all{.withPicture = false, .rp188 = true, .vitc = true, .highFrameRate = true, .withPackets = true,
                          .packetsOnlyIn10Bit = false, .withHdr = true};
            // The index is taken before this arrival is stored, so the first logged frame is
            // number 0.
            json line = json::parse(shownFrameJson(std::int64_t(arrivals_.size()), "captured", *readFrame(frame, all)));
            std::int64_t time = 0, duration = 0;
            // A timescale of 1,000,000 makes the time microseconds. The key is left out when the
            // call does not succeed.
            if (frame->GetHardwareReferenceTimestamp(1'000'000, &time, &duration) == S_OK)
                line["hardwareUs"] = time;
            line["hostUs"] = now;
            line["flags"] = frame->GetFlags();
            line["width"] = frame->GetWidth();
            line["height"] = frame->GetHeight();
            line["pixelFormat"] = codeText(std::uint32_t(frame->GetPixelFormat()));
            line["audioFrames"] = sampleFrames;
            log_ << line.dump() << "\n";
        }
        arrivals_.push_back(now);
        if (done())
            finished_.notify_all();
        return S_OK;
    }

    // Waits until any frame came, with a signal or without.
    bool waitForAny(double seconds)
    {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return noSignal_ > 0 || !arrivals_.empty(); });
    }
    bool waitForAll(double seconds)
    {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done(); });
    }
    json summary()
    {
        std::lock_guard lock(mutex_);
        return {{"frames", arrivals_.size()}, {"noSignalFrames", noSignal_}, {"formatChanges", formatChanges_.load()},
                {"fps", measuredRate(arrivals_)}};
    }
    std::size_t frames()
    {
        std::lock_guard lock(mutex_);
        return arrivals_.size();
    }

private:
    // Call with the mutex held. A wanted number of 0 means no limit, so waitForAll then runs to
    // its timeout and returns false.
    bool done() const { return wanted_ > 0 && int(arrivals_.size()) >= wanted_; }

    IDeckLinkInput* input_;
    // Held by reference: the options must outlive the recorder.
    const CliOptions& options_;
    int wanted_;
    std::atomic<int> refs_{1};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::ofstream video_, audio_, log_;
    std::vector<std::int64_t> arrivals_;
    int noSignal_ = 0;
    std::atomic<int> formatChanges_{0};
};

// Defined here because destroying a unique_ptr to Recorder needs the complete class.
CaptureRun::CaptureRun() = default;
CaptureRun::~CaptureRun() = default;

// Returns 0, or 1 after printing the reason. A failure after the device was found leaves
// `run->input` set, so closeCapture still has to be called to release it.
int openCapture(const std::string& name, const std::string& modeName, const CliOptions& o, const std::string& audio,
                const std::string& video, const std::string& log, int frames, CaptureRun* run)
{
    run->input = findDevice<IDeckLinkInput>(name, &run->device);
    if (!run->input)
        return fail(name.empty() ? "no device can capture" : "no device \"" + name + "\" that can capture");
    Mode mode;
    if (!pickMode(run->input.get(), modeName, &mode))
        return fail("the device has no mode \"" + modeName + "\"");
    run->recorder = std::make_unique<Recorder>(run->input.get(), o, video, audio, log, frames);
    // The callback is set before the streams start, so the first frame already has a receiver.
    if (run->input->SetCallback(run->recorder.get()) != S_OK)
        return fail("SetCallback was refused");
    if (run->input->EnableVideoInput(mode.code, o.pixelFormat, o.detect ? VideoInputEnableFormatDetection : 0) != S_OK)
        return fail("EnableVideoInput was refused");
    if (!audio.empty() && run->input->EnableAudioInput(kAudioSampleRate48kHz, AudioSampleType::Int32,
                                                  std::uint32_t(o.audioChannels)) != S_OK)
        return fail("EnableAudioInput was refused");
    if (run->input->StartStreams() != S_OK)
        return fail("StartStreams was refused");
    return 0;
}

// Stops the streams before detaching the callback. Resetting the input makes a second call do
// nothing.
void closeCapture(CaptureRun* run)
{
    if (!run->input)
        return;
    run->input->StopStreams();
    run->input->SetCallback(nullptr);
    run->input->DisableAudioInput();
    run->input->DisableVideoInput();
    run->input.reset();
}

bool waitForCapture(CaptureRun& run, double seconds) { return run.recorder && run.recorder->waitForAll(seconds); }

bool waitForFirstFrame(CaptureRun& run, double seconds) { return run.recorder && run.recorder->waitForAny(seconds); }

std::size_t capturedFrames(CaptureRun& run) { return run.recorder ? run.recorder->frames() : 0; }

std::string captureSummary(CaptureRun& run)
{
    json summary = run.recorder ? run.recorder->summary() : json::object();
    summary["device"] = run.device;
    // The drop count is looked up by device name, not taken from the recorder, so it is present
    // even when no recorder was made.
    summary["dropped"] = droppedCaptureFrames(run.device);
    return summary.dump();
}

}  // namespace kvn::decklink::sim
