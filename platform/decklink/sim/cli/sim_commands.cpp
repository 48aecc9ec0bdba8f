#include "platform/decklink/sim/cli/sim_commands.h"

#include "platform/decklink/driver.h"
#include "platform/decklink/sim/control.h"
#include "platform/decklink/sim/frames.h"
#include "platform/decklink/sim/monitor.h"
#include "platform/decklink/sim/timecode.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace kvn::decklink::sim {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string codeText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char(code >> (24 - 8 * i));
    return text;
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "kvn-decklink-sim: %s\n", why.c_str());
    return 1;
}

struct Mode {
    std::string name;
    DisplayMode code{};
    std::int32_t width = 0, height = 0;
    std::int64_t duration = 0, scale = 0;
    FieldDominance dominance{};
    double fps() const { return double(scale) / double(duration); }
};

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

json modesJson(const std::vector<Mode>& modes)
{
    json list = json::array();
    for (const Mode& m : modes)
        list.push_back({{"name", m.name}, {"code", codeText(std::uint32_t(m.code))}, {"width", m.width},
                        {"height", m.height}, {"rate", std::to_string(m.scale) + "/" + std::to_string(m.duration)},
                        {"fieldDominance", codeText(std::uint32_t(m.dominance))}});
    return list;
}

// The device of that display name (or the first with the interface), and its interface.
template <class Interface>
Ref<Interface> findDevice(const std::string& name, std::string* found, Ref<IDeckLink>* device = nullptr)
{
    Ref<IDeckLinkIterator> iterator;
    if (createIterator(iterator.out()) != S_OK)
        return {};
    Ref<IDeckLink> next;
    while (iterator->Next(next.out()) == S_OK && next) {
        std::string displayName;
        next->GetDisplayName(&displayName);
        if (!name.empty() && displayName != name)
            continue;
        if (Ref<Interface> wanted = queryInterface<Interface>(next.get())) {
            *found = displayName;
            if (device)
                *device = next;
            return wanted;
        }
    }
    return {};
}

template <class Port>
bool pickMode(Port* port, const std::string& name, Mode* mode)
{
    Ref<IDeckLinkDisplayModeIterator> iterator;
    if (port->GetDisplayModeIterator(iterator.out()) != S_OK)
        return false;
    for (const Mode& m : modesOf(iterator.get())) {
        if (name.empty() || m.name == name) {
            *mode = m;
            return true;
        }
    }
    return false;
}

// Frames per second from arrival times: the slope of a least-squares line.
double measuredRate(const std::vector<std::int64_t>& arrivalsUs)
{
    const std::size_t n = arrivalsUs.size();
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
    const double slope = (double(n) * sumXY - sumX * sumY) / (double(n) * sumXX - sumX * sumX);
    return slope > 0 ? 1 / slope : 0;
}

// Writes what a capture delivers: the frames with a signal, their sound and a log line each.
class Recorder final : public IDeckLinkInputCallback {
public:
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
    ULONG AddRef() override { return ULONG(++refs_); }
    ULONG Release() override { return ULONG(--refs_); }  // lives on the stack of its command

    HRESULT VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected) override
    {
        ++formatChanges_;
        if (!options_.detect || !mode)
            return S_OK;
        input_->PauseStreams();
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
        if (frame->GetFlags() & FrameHasNoInputSource) {
            ++noSignal_;
            return S_OK;
        }
        if (done())
            return S_OK;
        void* bytes = nullptr;
        if (frame->GetBytes(&bytes) == S_OK && video_)
            video_.write(static_cast<const char*>(bytes), std::streamsize(frame->GetRowBytes()) * frame->GetHeight());
        std::int32_t sampleFrames = 0;
        void* samples = nullptr;
        if (audio && audio->GetBytes(&samples) == S_OK && samples) {
            sampleFrames = audio->GetSampleFrameCount();
            if (audio_)
                audio_.write(static_cast<const char*>(samples), std::streamsize(sampleFrames) * options_.audioChannels * 4);
        }
        if (log_) {
            WireRules all{.withPicture = false, .rp188 = true, .vitc = true, .highFrameRate = true, .withPackets = true,
                          .packetsOnlyIn10Bit = false, .withHdr = true};
            json line = json::parse(shownFrameJson(std::int64_t(arrivals_.size()), "captured", *readFrame(frame, all)));
            std::int64_t time = 0, duration = 0;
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
    bool done() const { return wanted_ > 0 && int(arrivals_.size()) >= wanted_; }

    IDeckLinkInput* input_;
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

struct CaptureRun {
    Ref<IDeckLinkInput> input;
    std::unique_ptr<Recorder> recorder;
    std::string device;
};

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
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    bool open(std::string* error)
    {
        rowBytes_ = rowBytesOf(options_.pixelFormat, mode_.width);
        frameBytes_ = std::size_t(rowBytes_) * std::size_t(mode_.height);
        video_.open(options_.video, std::ios::binary);
        video_.seekg(0, std::ios::end);
        fileFrames_ = video_ ? std::int64_t(video_.tellg()) / std::int64_t(frameBytes_) : 0;
        if (fileFrames_ < 1) {
            *error = "the video file \"" + options_.video + "\" holds no whole frame of the mode";
            return false;
        }
        if (!options_.audio.empty()) {
            std::ifstream in(options_.audio, std::ios::binary);
            sound_.assign(std::istreambuf_iterator<char>(in), {});
            if (sound_.size() < std::size_t(options_.audioChannels) * 4) {
                *error = "the audio file \"" + options_.audio + "\" holds no sound";
                return false;
            }
        }
        if (frames_ < 0)
            frames_ = int(fileFrames_);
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
            std::lock_guard lock(mutex_);
            if (free_.empty())
                return {};
            frame = std::move(free_.back());
            free_.pop_back();
        }
        void* bytes = nullptr;
        frame->GetBytes(&bytes);
        video_.seekg(std::streamoff(std::int64_t(frameBytes_) * (k % fileFrames_)));
        video_.read(static_cast<char*>(bytes), std::streamsize(frameBytes_));
        if (!options_.timecode.empty()) {
            RigMode mode{.name = mode_.name, .code = mode_.code, .width = mode_.width, .height = mode_.height,
                         .timeScale = mode_.scale, .frameDuration = mode_.duration, .scan = Scan::Progressive};
            for (const TimecodeValue& t : signalTimecodes(options_.timecode, mode, k, true))
                frame->SetTimecodeFromComponents(t.format, t.hours, t.minutes, t.seconds, t.frames, t.flags);
        }
        const auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame.get());
        if (packets) {
            packets->DetachAllPackets();
            for (const RigPacket& p : options_.packets) {
                IDeckLinkAncillaryPacket* packet = newPacket(p);
                packets->AttachPacket(packet);
                packet->Release();
            }
        }
        return frame;
    }

    std::vector<std::int32_t> soundFor(int k)
    {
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

    bool scheduleNext()
    {
        const int k = scheduled_;
        if (k >= frames_)
            return true;
        Ref<IDeckLinkMutableVideoFrame> frame = frameFor(k);
        if (!frame)
            return false;
        if (output_->ScheduleVideoFrame(frame.get(), std::int64_t(k) * mode_.duration, mode_.duration, mode_.scale) != S_OK)
            return false;
        if (!sound_.empty()) {
            const std::vector<std::int32_t> block = soundFor(k);
            std::uint32_t written = 0;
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
            ++results_[int(result)];
            if (Ref<IDeckLinkMutableVideoFrame> mutableFrame = queryInterface<IDeckLinkMutableVideoFrame>(frame))
                free_.push_back(std::move(mutableFrame));
        }
        completed_.notify_all();
    }

    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result) override
    {
        giveBack(frame, result);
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
    IDeckLinkOutput* output_;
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
    std::atomic<bool> stopping_{false};
};

}  // namespace

int listDevices()
{
    Ref<IDeckLinkIterator> iterator;
    if (createIterator(iterator.out()) != S_OK)
        return fail("no DeckLink driver");
    json devices = json::array();
    Ref<IDeckLink> device;
    while (iterator->Next(device.out()) == S_OK && device) {
        json d;
        std::string text;
        if (device->GetDisplayName(&text) == S_OK)
            d["name"] = text;
        if (device->GetModelName(&text) == S_OK)
            d["model"] = text;
        if (const auto attributes = queryInterface<IDeckLinkProfileAttributes>(device.get())) {
            std::int64_t value = 0;
            bool flag = false;
            if (attributes->GetInt(AttributeId::PersistentId, &value) == S_OK)
                d["persistentId"] = value;
            if (attributes->GetInt(AttributeId::SubDeviceIndex, &value) == S_OK)
                d["subDevice"] = value;
            if (attributes->GetInt(AttributeId::NumberOfSubDevices, &value) == S_OK)
                d["subDevices"] = value;
            if (attributes->GetInt(AttributeId::VideoIoSupport, &value) == S_OK) {
                d["capture"] = bool(value & VideoIoCapture);
                d["playback"] = bool(value & VideoIoPlayback);
            }
            if (attributes->GetInt(AttributeId::MaximumAudioChannels, &value) == S_OK)
                d["audioChannels"] = value;
            if (attributes->GetFlag(AttributeId::SupportsInputFormatDetection, &flag) == S_OK)
                d["formatDetection"] = flag;
        }
        Ref<IDeckLinkDisplayModeIterator> modes;
        if (const auto input = queryInterface<IDeckLinkInput>(device.get()); input && input->GetDisplayModeIterator(modes.out()) == S_OK)
            d["inputModes"] = modesJson(modesOf(modes.get()));
        if (const auto output = queryInterface<IDeckLinkOutput>(device.get());
            output && output->GetDisplayModeIterator(modes.out()) == S_OK)
            d["outputModes"] = modesJson(modesOf(modes.get()));
        devices.push_back(std::move(d));
    }
    Ref<IDeckLinkAPIInformation> information = queryInterface<IDeckLinkAPIInformation>(iterator.get());
    std::string version;
    if (information)
        information->GetString(ApiInformationId::Version, &version);
    std::printf("%s\n", json({{"version", version}, {"devices", devices}}).dump(2).c_str());
    return 0;
}

int capture(const CliOptions& o)
{
    CaptureRun run;
    const int frames = o.frames > 0 ? o.frames : 25;
    if (const int failed = openCapture(o.device, o.mode, o, o.audio, o.video, o.log, frames, &run)) {
        closeCapture(&run);
        return failed;
    }
    const bool all = run.recorder->waitForAll(o.timeoutSeconds);
    closeCapture(&run);
    json summary = run.recorder->summary();
    summary["device"] = run.device;
    summary["dropped"] = droppedCaptureFrames(run.device);
    std::printf("%s\n", summary.dump().c_str());
    return all ? 0 : fail("only " + std::to_string(summary["frames"].get<int>()) + " frames with a signal came in time");
}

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
    loopOptions.detect = false;
    if (!o.captureDevice.empty()) {
        const int wanted = o.captureFrames > 0 ? o.captureFrames : player.frames();
        if (const int failed = openCapture(o.captureDevice, mode.name, loopOptions, "", o.captureVideo, o.captureLog,
                                           wanted, &loop)) {
            closeCapture(&loop);
            return failed;
        }
    }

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
    if (sound && output->EnableAudioOutput(kAudioSampleRate48kHz, AudioSampleType::Int32, std::uint32_t(o.audioChannels),
                                           o.sync ? AudioOutputStreamType::Continuous
                                                  : AudioOutputStreamType::Timestamped) != S_OK)
        return fail("EnableAudioOutput was refused");

    bool finished = true;
    const double frameSeconds = double(mode.duration) / double(mode.scale);
    const double budget = o.timeoutSeconds + player.frames() * frameSeconds;
    if (o.sync) {
        const auto start = Clock::now();
        for (int k = 0; k < player.frames(); ++k) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(k * frameSeconds)));
            Ref<IDeckLinkMutableVideoFrame> frame = player.frameFor(k);
            output->DisplayVideoFrameSync(frame.get());
            if (sound) {
                const std::vector<std::int32_t> block = player.soundFor(k);
                std::uint32_t written = 0;
                output->WriteAudioSamplesSync(block.data(), std::uint32_t(block.size() / std::size_t(o.audioChannels)), &written);
            }
            player.giveBack(frame.get(), CompletionResult::Completed);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * frameSeconds));
    } else {
        output->SetScheduledFrameCompletionCallback(&player);
        for (int i = 0; i < o.preroll; ++i)
            player.scheduleNext();
        if (output->StartScheduledPlayback(0, mode.scale, 1.0) != S_OK)
            return fail("StartScheduledPlayback was refused");
        // The last frame is on the wire once the one before it completed; it stays there a frame long.
        finished = player.waitForCompletions(player.frames() - 1, budget);
        std::this_thread::sleep_for(std::chrono::duration<double>(1.5 * frameSeconds));
    }
    if (loop.recorder)
        finished = loop.recorder->waitForAll(o.timeoutSeconds) && finished;
    player.stopping();
    if (!o.sync) {
        std::int64_t stoppedAt = 0;
        output->StopScheduledPlayback(0, &stoppedAt, mode.scale);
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
        summary["captured"] = loop.recorder->frames();
    std::printf("%s\n", summary.dump().c_str());
    return finished ? 0 : fail("the frames did not all come through in time");
}

}  // namespace kvn::decklink::sim
