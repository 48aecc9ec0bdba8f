/*
 * Plays raw video, with optional sound, out of a device and prints a JSON summary of how the
 * frames fared. Player keeps a pool of reusable frames and builds picture k together with its
 * timecode, packets and sound. play() finds the device and mode, enables the outputs and then
 * either paces the frames itself by the steady clock (sync) or schedules a preroll and lets each
 * completion callback schedule the next frame. The pool and the result counts are shared with that
 * callback under a mutex. A loop capture, if asked for, starts before playback and is closed after
 * the outputs are disabled.
 */
#include "platform/decklink/sim/cli/sim_commands.h"

#include "platform/decklink/sim/cli/cli_support.h"
#include "platform/decklink/sim/frames.h"
#include "platform/decklink/sim/timecode.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace kvn::decklink::sim {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Schedules frames of a raw file as the card's timeline asks for them.
class Player final : public IDeckLinkVideoOutputCallback {
public:
    Player(IDeckLinkOutput* output, const CliOptions& o, const Mode& mode, int frames)
        : output_(output), options_(o), mode_(mode), frames_(frames)
    {
    }

    HRESULT QueryInterface(const IID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // Player is not reference counted: it is a local of play(), so that scope alone decides its
    // lifetime and Release must not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // Must succeed before any other method is used: it sets the frame size, the length of the file
    // and the pool that they rely on.
    bool open(std::string* error)
    {
        rowBytes_ = rowBytesOf(options_.pixelFormat, mode_.width);
        frameBytes_ = std::size_t(rowBytes_) * std::size_t(mode_.height);
        video_.open(options_.video, std::ios::binary);
        video_.seekg(0, std::ios::end);
        // The division drops a partial frame at the end of the file. A file that could not be
        // opened counts as 0 frames and is refused below.
        fileFrames_ = video_ ? std::int64_t(video_.tellg()) / std::int64_t(frameBytes_) : 0;
        if (fileFrames_ < 1) {
            *error = "the video file \"" + options_.video + "\" holds no whole frame of the mode";
            return false;
        }
        if (!options_.audio.empty()) {
            std::ifstream in(options_.audio, std::ios::binary);
            sound_.assign(std::istreambuf_iterator<char>(in), {});
            // At least one sample for each channel (4 bytes each) is required, because soundFor()
            // takes a remainder by the number of sample frames in the file.
            if (sound_.size() < std::size_t(options_.audioChannels) * 4) {
                *error = "the audio file \"" + options_.audio + "\" holds no sound";
                return false;
            }
        }
        // A negative count means the whole file once. A count above the file's length is allowed,
        // since frameFor() wraps around.
        if (frames_ < 0)
            frames_ = int(fileFrames_);
        // The pool holds two frames more than the preroll, so the default preroll of 8 gives 10.
        // Its size bounds how many frames can be out with the card at one time.
        for (int i = 0; i < options_.preroll + 2; ++i) {
            Ref<IDeckLinkMutableVideoFrame> frame;
            if (output_->CreateVideoFrame(mode_.width, mode_.height, rowBytes_, options_.pixelFormat, FrameFlagDefault,
                                          frame.out()) != S_OK) {
                *error = "CreateVideoFrame was refused";
                return false;
            }
            free_.push_back(std::move(frame));
        }
        return true;
    }

    // Fills a frame with picture k of the file and what it carries; false when no frame is free.
    Ref<IDeckLinkMutableVideoFrame> frameFor(int k)
    {
        Ref<IDeckLinkMutableVideoFrame> frame;
        {
            // The lock covers only the pool; the slow file read below runs without it.
            std::lock_guard lock(mutex_);
            if (free_.empty())
                return {};
            frame = std::move(free_.back());
            free_.pop_back();
        }
        void* bytes = nullptr;
        frame->GetBytes(&bytes);
        // The file loops: with 10 pictures in it, k = 23 reads picture 3. Only whole pictures are
        // addressed, so the read does not run into the end of the file.
        video_.seekg(std::streamoff(std::int64_t(frameBytes_) * (k % fileFrames_)));
        video_.read(static_cast<char*>(bytes), std::streamsize(frameBytes_));
        if (!options_.timecode.empty()) {
            RigMode mode{.name = mode_.name, .code = mode_.code, .width = mode_.width, .height = mode_.height,
                         .timeScale = mode_.scale, .frameDuration = mode_.duration, .scan = Scan::Progressive};
            // The timecode is computed from k itself, not from the wrapped file position, so a
            // looping file does not start it over.
            for (const TimecodeValue& t : signalTimecodes(options_.timecode, mode, k, true))
                frame->SetTimecodeFromComponents(t.format, t.hours, t.minutes, t.seconds, t.frames, t.flags);
        }
        const auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame.get());
        if (packets) {
            // Frames are reused, so the packets of the previous round have to go first or they
            // would pile up.
            packets->DetachAllPackets();
            for (const RigPacket& p : options_.packets) {
                IDeckLinkAncillaryPacket* packet = newPacket(p);
                packets->AttachPacket(packet);
                // newPacket() hands out a raw pointer rather than a Ref, so its reference is
                // dropped by hand.
                packet->Release();
            }
        }
        return frame;
    }

    // Gives the interleaved samples that belong to picture k, looping the sound file independently
    // of the video.
    std::vector<std::int32_t> soundFor(int k)
    {
        // Both ends are computed from k instead of adding up a rounded length, so blocks join
        // without gap or overlap and rounding never accumulates. At 30000/1001 a frame lasts
        // 1601.6 samples: the blocks are 1601, 1602, 1601, 1602 and 1602 long, exactly 8008 after
        // five frames.
        const std::int64_t first = std::int64_t(k) * mode_.duration * 48000 / mode_.scale;
        const std::int64_t end = std::int64_t(k + 1) * mode_.duration * 48000 / mode_.scale;
        const std::size_t channels = std::size_t(options_.audioChannels);
        const std::int64_t fileFrames = std::int64_t(sound_.size() / (4 * channels));
        std::vector<std::int32_t> block(std::size_t(end - first) * channels);
        for (std::int64_t f = first; f < end; ++f)
            std::memcpy(block.data() + std::size_t(f - first) * channels,
                        sound_.data() + std::size_t(f % fileFrames) * channels * 4, channels * 4);
        return block;
    }

    // Schedules the next picture and its sound. True also when everything is scheduled already;
    // false when no frame is free or the card refuses the picture, and then scheduled_ stays, so
    // the next call tries the same k again.
    bool scheduleNext()
    {
        const int k = scheduled_;
        if (k >= frames_)
            return true;
        Ref<IDeckLinkMutableVideoFrame> frame = frameFor(k);
        if (!frame)
            return false;
        // Times are in units of the mode's scale: at 30000/1001, picture 3 is due at 3003 and
        // lasts 1001.
        if (output_->ScheduleVideoFrame(frame.get(), std::int64_t(k) * mode_.duration, mode_.duration, mode_.scale) != S_OK)
            return false;
        if (!sound_.empty()) {
            const std::vector<std::int32_t> block = soundFor(k);
            std::uint32_t written = 0;
            // The block's start time uses the same rounding as soundFor(), so each block begins at
            // the sample where the one before it ended.
            output_->ScheduleAudioSamples(block.data(), std::uint32_t(block.size() / std::size_t(options_.audioChannels)),
                                          std::int64_t(k) * mode_.duration * 48000 / mode_.scale, 48000, &written);
        }
        ++scheduled_;
        return true;
    }

    // A frame the card is done with goes back to the free ones.
    void giveBack(IDeckLinkVideoFrame* frame, CompletionResult result)
    {
        {
            std::lock_guard lock(mutex_);
            // The enum's value is the index, in the order in which results() names the counts.
            ++results_[int(result)];
            // The callback gets the frame through its read-only interface; the pool needs the
            // mutable one to fill it again.
            if (Ref<IDeckLinkMutableVideoFrame> mutableFrame = queryInterface<IDeckLinkMutableVideoFrame>(frame))
                free_.push_back(std::move(mutableFrame));
        }
        completed_.notify_all();
    }

    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result) override
    {
        // The frame goes back first, so that scheduleNext() can find at least this one in the
        // pool.
        giveBack(frame, result);
        // Frames that come back while playback is being stopped are still counted, but no new ones
        // follow them.
        if (!stopping_)
            scheduleNext();
        return S_OK;
    }
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }

    int completions()
    {
        std::lock_guard lock(mutex_);
        return results_[0] + results_[1] + results_[2] + results_[3];
    }
    // Counts every outcome, late, dropped and flushed included. Gives false on a time-out; with n
    // at 0, as for a clip of one frame, it returns at once.
    bool waitForCompletions(int n, double seconds)
    {
        std::unique_lock lock(mutex_);
        return completed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return results_[0] + results_[1] + results_[2] + results_[3] >= n; });
    }
    json results()
    {
        std::lock_guard lock(mutex_);
        return {{"completed", results_[0]}, {"late", results_[1]}, {"dropped", results_[2]}, {"flushed", results_[3]}};
    }
    void stopping() { stopping_ = true; }
    int frames() const { return frames_; }
    void releaseFrames()
    {
        std::lock_guard lock(mutex_);
        free_.clear();
    }

private:
    // Not owned: play() holds the reference and declares it before the player, so it is released
    // after the player is gone.
    IDeckLinkOutput* output_;
    // Refers to the caller's options, which have to outlive the player.
    const CliOptions& options_;
    Mode mode_;
    int frames_;
    std::int32_t rowBytes_ = 0;
    std::size_t frameBytes_ = 0;
    std::ifstream video_;
    std::int64_t fileFrames_ = 0;
    std::vector<char> sound_;
    std::mutex mutex_;
    std::condition_variable completed_;
    std::vector<Ref<IDeckLinkMutableVideoFrame>> free_;
    int results_[4] = {};
    int scheduled_ = 0;
    // Atomic because play() sets it while completion callbacks may be reading it without the
    // mutex.
    std::atomic<bool> stopping_{false};
};
}  // namespace

int play(const CliOptions& o)
{
    std::string name;
    Ref<IDeckLink> device;
    Ref<IDeckLinkOutput> output = findDevice<IDeckLinkOutput>(o.device, &name, &device);
    if (!output)
        return fail(o.device.empty() ? "no device can play out" : "no device \"" + o.device + "\" that can play out");
    Mode mode;
    if (!pickMode(output.get(), o.mode, &mode))
        return fail("the device has no mode \"" + o.mode + "\"");
    std::string error;
    Player player(output.get(), o, mode, o.frames);
    if (!player.open(&error))
        return fail(error);

    CaptureRun loop;
    CliOptions loopOptions = o;
    // The loop captures in the very mode being played, so it does not follow format changes.
    loopOptions.detect = false;
    if (!o.captureDevice.empty()) {
        // player.frames() is final only after open(), which replaces a negative count by the
        // file's length.
        const int wanted = o.captureFrames > 0 ? o.captureFrames : player.frames();
        if (const int failed = openCapture(o.captureDevice, mode.name, loopOptions, "", o.captureVideo, o.captureLog,
                                           wanted, &loop)) {
            closeCapture(&loop);
            return failed;
        }
        // Playing starts once the capture runs, so that it sees the first frame.
        if (!waitForFirstFrame(loop, o.timeoutSeconds)) {
            closeCapture(&loop);
            return fail("the capture of " + o.captureDevice + " delivers no frames");
        }
    }

    // Modes of up to 576 lines carry the timecode as VITC as well as RP188; a 1080-line mode gets
    // RP188 only.
    const std::uint32_t timecodeFlags = o.timecode.empty() ? 0 : VideoOutputRp188 | (mode.height <= 576 ? VideoOutputVitc : 0);
    if (output->EnableVideoOutput(mode.code, (o.packets.empty() ? 0 : VideoOutputVanc) | timecodeFlags) != S_OK)
        return fail("EnableVideoOutput was refused");
    Ref<IDeckLinkKeyer> keyer;
    if (!o.keyer.empty()) {
        keyer = queryInterface<IDeckLinkKeyer>(device.get());
        if (!keyer || keyer->Enable(o.keyer == "external") != S_OK || keyer->SetLevel(255) != S_OK)
            return fail("the device does not key (" + o.keyer + ")");
    }
    const bool sound = !o.audio.empty();
    // Sync playback writes its sound without times, so the stream is continuous; scheduled blocks
    // each bring their own time.
    if (sound && output->EnableAudioOutput(kAudioSampleRate48kHz, AudioSampleType::Int32, std::uint32_t(o.audioChannels),
                                           o.sync ? AudioOutputStreamType::Continuous
                                                  : AudioOutputStreamType::Timestamped) != S_OK)
        return fail("EnableAudioOutput was refused");

    bool finished = true;
    const double frameSeconds = double(mode.duration) / double(mode.scale);
    // The time-out comes on top of the clip's own length: 250 frames at 25 a second with the
    // default 20 seconds allow 30.
    const double budget = o.timeoutSeconds + player.frames() * frameSeconds;
    if (o.sync) {
        const auto start = Clock::now();
        for (int k = 0; k < player.frames(); ++k) {
            // Each deadline is counted from the start, so one late wake-up does not delay all
            // later frames.
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(k * frameSeconds)));
            Ref<IDeckLinkMutableVideoFrame> frame = player.frameFor(k);
            output->DisplayVideoFrameSync(frame.get());
            if (sound) {
                const std::vector<std::int32_t> block = player.soundFor(k);
                std::uint32_t written = 0;
                output->WriteAudioSamplesSync(block.data(), std::uint32_t(block.size() / std::size_t(o.audioChannels)), &written);
            }
            // No completion callback is registered in this mode, so the loop returns the frame
            // itself. Without this the pool would run empty after preroll + 2 pictures.
            player.giveBack(frame.get(), CompletionResult::Completed);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * frameSeconds));
    } else {
        output->SetScheduledFrameCompletionCallback(&player);
        // A preroll longer than the clip does no harm: past the last picture scheduleNext() does
        // nothing.
        for (int i = 0; i < o.preroll; ++i)
            player.scheduleNext();
        if (output->StartScheduledPlayback(0, mode.scale, 1.0) != S_OK)
            return fail("StartScheduledPlayback was refused");
        // The last frame is on the wire once the one before it completed; it stays there a frame long.
        finished = player.waitForCompletions(player.frames() - 1, budget);
        std::this_thread::sleep_for(std::chrono::duration<double>(1.5 * frameSeconds));
    }
    // The wait stands on the left of && so that it runs even when playback already timed out.
    if (loop.recorder)
        finished = waitForCapture(loop, o.timeoutSeconds) && finished;
    // Has to come before the stop, or frames returned by it would set off new scheduling.
    player.stopping();
    if (!o.sync) {
        std::int64_t stoppedAt = 0;
        output->StopScheduledPlayback(0, &stoppedAt, mode.scale);
        // The card must let go of the player before this function returns and destroys it.
        output->SetScheduledFrameCompletionCallback(nullptr);
    }
    if (keyer)
        keyer->Disable();
    output->DisableAudioOutput();
    output->DisableVideoOutput();
    closeCapture(&loop);
    player.releaseFrames();
    json summary = {{"device", name}, {"mode", mode.name}, {"frames", player.frames()}, {"results", player.results()}};
    if (loop.recorder)
        summary["captured"] = capturedFrames(loop);
    std::printf("%s\n", summary.dump().c_str());
    return finished ? 0 : fail("the frames did not all come through in time");
}

}  // namespace kvn::decklink::sim
