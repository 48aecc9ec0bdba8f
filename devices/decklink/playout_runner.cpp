// The playout loop of a DeckLink output: pictures in (handed over, or read
// back and paired into interlaced frames), card frames out, at once or on
// the card's timeline with the sound of each slot, and the card's reports
// of the frames it showed.
#include "devices/decklink/playout_runner.h"

#include "audio/audio_tap.h"
#include "devices/decklink/playout_host.h"
#include "devices/decklink/sdi_hooks.h"
#include "platform/denormals.h"
#include "platform/thread_qos.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kvn::decklink {

namespace {

constexpr std::int64_t kAudioRate = 48000;
constexpr auto kPictureWait = std::chrono::milliseconds(200);
constexpr int kLateStreak = 3;
constexpr double kLeadStep = 0.5;
constexpr double kTroubleSampleMs = 1000;
constexpr double kTroubleWindowMs = 10000;

const char* completionName(CompletionResult result)
{
    switch (result) {
    case CompletionResult::DisplayedLate: return "late";
    case CompletionResult::Dropped: return "dropped";
    default: return "flushed";
    }
}

// A mixed sample as the card takes it: clamped in double, NaN silent.
std::int32_t cardSample(float sample)
{
    const double scaled = double(sample) * 2147483648.0;
    if (!(scaled == scaled))
        return 0;
    return std::int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

}  // namespace

Runner::Runner(int index, PlayoutHost& host)
    : index_(index), host_(host), captureName_("decklink:" + std::to_string(index)),
      trace_(std::getenv("KVN_DECKLINK_TRACE") != nullptr)
{
}

Runner::~Runner()
{
    if (thread_.joinable()) {  // stop() was not called: end the thread before the members go
        {
            std::lock_guard lock(handOffMutex_);
            running_ = false;
        }
        wake_.notify_all();
        thread_.join();
    }
}

HRESULT Runner::QueryInterface(const IID&, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

std::int64_t Runner::audioBlockStart(std::int64_t k, std::int64_t frameDuration, std::int64_t timeScale)
{
    return frameDuration * k * kAudioRate / std::max<std::int64_t>(1, timeScale);
}

int Runner::audioBlockLength(std::int64_t k, std::int64_t frameDuration, std::int64_t timeScale)
{
    return int(audioBlockStart(k + 1, frameDuration, timeScale) - audioBlockStart(k, frameDuration, timeScale));
}

// --- The hand-off with the frame hook ---

void Runner::requestReadBack(double genlockStamp)
{
    {
        std::lock_guard lock(handOffMutex_);
        if ((pictureReady_ || readBackRequested_) && !pairing_ && readBackSeen_)
            ++dropped_;
        readBackRequested_ = true;
        renderedAt_ = genlockStamp > 0 ? genlockStamp : host_.nowMs();
    }
    wake_.notify_one();
}

void Runner::handPicture(std::vector<std::uint8_t>& picture, double genlockStamp)
{
    {
        std::lock_guard lock(handOffMutex_);
        if (pictureReady_ || readBackRequested_)
            ++dropped_;
        pending_.swap(picture);
        pictureReady_ = true;
        renderedAt_ = genlockStamp > 0 ? genlockStamp : host_.nowMs();
    }
    wake_.notify_one();
}

// --- The playout thread ---

void Runner::loop()
{
    flushDenormalsToZero();  // it also converts the sound it plays out
    setThreadQos(ThreadWorker);
    const std::size_t frameBytes = std::size_t(readBackRowBytes_) * std::size_t(height_);
    for (;;) {
        bool readBack = false;
        double renderedAt = 0;
        {
            std::unique_lock lock(handOffMutex_);
            wake_.wait_for(lock, kPictureWait, [&] { return pictureReady_ || readBackRequested_ || !running_; });
            if (!running_)
                return;
            if (readBackRequested_) {
                readBackRequested_ = false;
                readBack = true;
            } else if (pictureReady_) {
                picture_.swap(pending_);
                pictureReady_ = false;
            } else {
                continue;  // 200 ms without a picture
            }
            renderedAt = renderedAt_;
        }
        // Two rendered pictures make one interlaced frame when the production renders at the output's field rate.
        const bool pairing = interlaced_ &&
                             std::abs(host_.productionRate() -
                                      2.0 * double(timeScale_) / double(std::max<std::int64_t>(1, frameDuration_))) < 0.5;
        pairing_ = pairing && readBack;
        if (readBack && pairing) {
            readBackPaired(renderedAt);
            continue;
        }
        if (readBack && !readBackOne(picture_))
            continue;
        if (picture_.size() < frameBytes)
            continue;
        if (pairing) {
            if (!fieldPending_) {
                held_.swap(picture_);
                fieldPending_ = true;
                continue;
            }
            fieldPending_ = false;
            if (held_.size() >= frameBytes)
                weaveFields(held_, picture_);
        } else {
            fieldPending_ = false;
        }
        present(picture_, renderedAt);
    }
}

// Every read-back since the last, oldest first, numbered by frame: a
// picture that follows the held one completes a frame with it, any other
// is held for the next (a held picture left alone is dropped).
void Runner::readBackPaired(double renderedAt)
{
    const std::size_t frameBytes = std::size_t(readBackRowBytes_) * std::size_t(height_);
    const std::int64_t count = host_.frameCount();
    std::size_t woven = 0;
    readBackSeen_ = true;
    host_.drainCapture(
        captureName_, view(), width_, height_, readBackFormat_,
        [&](std::vector<std::uint8_t>& pixels, int age) {
            const std::int64_t number = count - age;
            if (pixels.size() < frameBytes)
                return;
            if (fieldPending_ && number == heldNumber_ + 1) {
                weaveFields(held_, pixels);
                if (woven_.size() <= woven)
                    woven_.emplace_back();
                woven_[woven++].swap(pixels);
                fieldPending_ = false;
                return;
            }
            if (fieldPending_)
                ++dropped_;
            held_.assign(pixels.begin(), pixels.end());
            heldNumber_ = number;
            fieldPending_ = true;
        },
        count);
    for (std::size_t i = 0; i < woven; ++i)
        present(woven_[i], renderedAt);
}

bool Runner::readBackOne(std::vector<std::uint8_t>& picture)
{
    if (host_.grabCapture(captureName_, view(), width_, height_, readBackFormat_, picture)) {
        readBackSeen_ = true;
        return true;
    }
    if (!readBackSeen_)
        return false;  // a new capture's first read-back is on its way: no picture was lost
    ++dropped_;
    ++readBackMisses_;
    if (readBackMisses_ == 1 || readBackMisses_ % 250 == 0)
        qWarning("decklink: %s: picture not read back in time (%llu so far)", qUtf8Printable(deviceName_),
                 static_cast<unsigned long long>(readBackMisses_));
    // The slot shows the picture before it again (still counted as dropped):
    // a slot left empty would take its timecode and ancillary data with it.
    return !picture.empty();
}

// The rows of the field the mode shows first come from the earlier picture.
void Runner::weaveFields(const std::vector<std::uint8_t>& held, std::vector<std::uint8_t>& picture) const
{
    const std::size_t row = std::size_t(readBackRowBytes_);
    for (int y = firstFieldRow_; y < height_; y += 2)
        std::memcpy(picture.data() + std::size_t(y) * row, held.data() + std::size_t(y) * row, row);
}

void Runner::present(std::vector<std::uint8_t>& picture, double renderedAt)
{
    const Ref<IDeckLinkMutableVideoFrame> frame = takeFrame();
    if (!frame) {
        ++dropped_;  // every card frame is still with the card
        return;
    }
    fillFrame(frame.get(), picture);
    double ahead = 0;
    if (synchronous_)
        presentSynchronous(frame.get());
    else if (!presentScheduled(frame.get(), ahead))
        return;
    // Before the count: whoever sees the frame counted sees its latency.
    const double now = host_.nowMs();
    renderToCard_ = ahead * frameMs_ + std::max(0.0, now - renderedAt);
    if (synchronous_) {
        // The card showed the last frame again for every period that
        // passed without one.
        if (lastShownMs_ > 0)
            repeated_ += std::max<std::int64_t>(0, std::llround((now - lastShownMs_) / frameMs_) - 1);
        lastShownMs_ = now;
    }
    ++frames_;
    sampleTrouble(now);
}

void Runner::sampleTrouble(double nowMs)
{
    if (!troubleWindow_.empty() && nowMs - troubleWindow_.back().atMs < kTroubleSampleMs)
        return;
    const std::int64_t repeated = repeated_.load();
    troubleWindow_.push_back({nowMs, frames_.load() + repeated, repeated + late_.load()});
    while (troubleWindow_.size() > 1 && nowMs - troubleWindow_.front().atMs > kTroubleWindowMs)
        troubleWindow_.pop_front();
    const TroubleSample& first = troubleWindow_.front();
    const TroubleSample& last = troubleWindow_.back();
    const std::int64_t slots = last.slots - first.slots;
    troubleShare_ = slots > 0 ? std::min(1.0, double(last.trouble - first.trouble) / double(slots)) : 0.0;
}

void Runner::presentSynchronous(IDeckLinkMutableVideoFrame* frame)
{
    {
        const Ref<IDeckLinkVideoFrame> dressed = buildFrame(frame, -1);
        output_->DisplayVideoFrameSync(dressed.get());
    }
    if (!tap_)
        return;
    std::uint32_t buffered = 0;
    output_->GetBufferedAudioSampleFrameCount(&buffered);
    const int count = audioBlockLength(nextAudioBlock_++, frameDuration_, timeScale_);
    if (buffered >= std::uint32_t(4 * count))
        return;
    const int n = buffered < std::uint32_t(count) ? 2 * count : count;
    fillAudio(n, false);
    std::uint32_t written = 0;
    output_->WriteAudioSamplesSync(audioBlock_.data(), std::uint32_t(n), &written);
}

bool Runner::presentScheduled(IDeckLinkMutableVideoFrame* frame, double& ahead)
{
    if (frames_ == 0 && host_.nowMs() - playbackStartMs_ < std::max(2.5 * frameMs_, 100.0))
        return false;  // the card's preroll is still on its way
    std::int64_t streamTime = 0;
    double speed = 0;
    if (output_->GetScheduledStreamTime(timeScale_, &streamTime, &speed) != S_OK)
        streamTime = 0;
    const double cardPosition = double(streamTime) / double(std::max<std::int64_t>(1, frameDuration_));
    const auto cardFrame = std::int64_t(std::floor(cardPosition));
    if (lateFlag_.exchange(false)) {
        skipTo(nextSlot_ + 1, cardFrame);
        targetLead_ = std::min(double(preroll_ + 1), targetLead_ + kLeadStep);
        logEvent("frames shown a frame late, one slot left out", double(nextSlot_) - cardPosition);
    }
    ahead = double(nextSlot_) - cardPosition;
    if (trace_ && (frames_ < 30 || ahead < targetLead_ + 0.3))
        qInfo("decklink trace: frame %lld, card at %.3f, %.2f frames ahead", static_cast<long long>(nextSlot_),
              cardPosition, ahead);
    if (ahead < targetLead_) {
        const auto target = std::int64_t(std::ceil(targetLead_ + cardPosition + 0.5));
        if (frames_ != 0)
            logEvent(ahead < 0 ? "no picture for a while, the card repeated frames"
                               : "a picture too late for its slot, the frame on air held one frame longer",
                     ahead);
        skipTo(target, cardFrame);
        ahead = double(nextSlot_) - cardPosition;
        resetWindow();
        schedule(frame);
        return true;
    }
    smallestLead_ = std::min(smallestLead_, ahead);
    ++windowCount_;
    if (ahead > targetLead_ + 3.5) {
        leaveOut(ahead);
        return false;
    }
    if (windowCount_ < statsWindow_) {
        schedule(frame);
        return true;
    }
    if (smallestLead_ > targetLead_ + 2) {
        leaveOut(ahead);
        return false;
    }
    resetWindow();
    schedule(frame);
    return true;
}

void Runner::schedule(IDeckLinkMutableVideoFrame* frame)
{
    const std::uint64_t sequence = frameSequence_;
    {
        const Ref<IDeckLinkVideoFrame> dressed = buildFrame(frame, nextSlot_);
        {
            std::lock_guard lock(completionMutex_);
            completions_[dressed.get()] = sequence;
        }
        if (output_->ScheduleVideoFrame(dressed.get(), nextSlot_ * frameDuration_, frameDuration_, timeScale_) != S_OK) {
            {
                std::lock_guard lock(completionMutex_);
                completions_.erase(dressed.get());
            }
            sdi::outputFrameCompleted(index_, sequence, true);  // its packets go out again
        }
    }
    ++nextSlot_;
    scheduleAudio(false);
}

// Running too far ahead of the card: this picture is not shown, and one
// block of sound goes with it so the sound keeps its place.
void Runner::leaveOut(double ahead)
{
    logEvent("running ahead of the card, a picture left out", ahead);
    ++dropped_;
    if (tap_) {
        const auto count = std::uint64_t(audioBlockLength(nextAudioBlock_, frameDuration_, timeScale_));
        tap_->ring.skip(std::min(tap_->ring.available(), count));
    }
    resetWindow();
}

void Runner::resetWindow()
{
    windowCount_ = 0;
    smallestLead_ = 1e9;
}

// --- Sound ---

void Runner::scheduleAudio(bool silent)
{
    if (!tap_)
        return;
    const std::int64_t k = nextAudioBlock_;
    const int count = audioBlockLength(k, frameDuration_, timeScale_);
    fillAudio(count, silent);
    std::uint32_t written = 0;
    output_->ScheduleAudioSamples(audioBlock_.data(), std::uint32_t(count), audioBlockStart(k, frameDuration_, timeScale_),
                                  kAudioRate, &written);
    nextAudioBlock_ = k + 1;
}

// The slots up to `target` are given up; the sound of those still ahead
// of the card is scheduled, so it goes on without a gap.
void Runner::skipTo(std::int64_t target, std::int64_t cardFrame)
{
    if (target <= nextSlot_)
        return;
    // The card holds its last frame over the slots given up (before the
    // first picture, the preroll's black: nothing was on air yet).
    if (frames_ > 0)
        repeated_ += target - nextSlot_;
    nextAudioBlock_ = std::max(nextAudioBlock_, cardFrame + 1);
    if (tap_)
        while (nextAudioBlock_ < target)
            scheduleAudio(false);
    nextAudioBlock_ = nextSlot_ = target;
}

void Runner::fillAudio(int sampleFrames, bool silent)
{
    const std::size_t n = std::size_t(std::max(sampleFrames, 0));
    audioBlock_.assign(n * std::size_t(cardChannels_), 0);
    if (!tap_ || silent)
        return;
    AudioRing& ring = tap_->ring;
    const std::uint64_t available = ring.available();
    if (available > 4 * n)
        ring.skip(available - 2 * n);  // two blocks stay waiting
    const std::size_t channels = std::size_t(tap_->channels);
    audioFloats_.assign(n * channels, 0.0f);
    ring.read(audioFloats_.data(), std::min<std::uint64_t>(ring.available(), n));
    const std::size_t used = std::min(channels, std::size_t(cardChannels_));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < used; ++j)
            audioBlock_[i * std::size_t(cardChannels_) + j] = cardSample(audioFloats_[i * channels + j]);
}

// --- The driver's reports ---

HRESULT Runner::ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result)
{
    std::uint64_t sequence = 0;
    bool known = false;
    {
        std::lock_guard lock(completionMutex_);
        if (const auto found = completions_.find(frame); found != completions_.end()) {
            sequence = found->second;
            completions_.erase(found);
            known = true;
        }
    }
    if (known)
        sdi::outputFrameCompleted(index_, sequence, result == CompletionResult::Dropped);
    const int seen = completionsSeen_++;
    if (seen < preroll_)
        return S_OK;  // the preroll's black frames
    if (trace_ && result != CompletionResult::Completed)
        qInfo("decklink trace: completion %d: %s", completionsSeen_, completionName(result));
    if (result == CompletionResult::DisplayedLate)
        ++late_;
    else if (result == CompletionResult::Dropped)
        ++dropped_;
    if (cooldown_ > 0) {
        --cooldown_;
        lateStreak_ = 0;
    } else if (result != CompletionResult::DisplayedLate) {
        lateStreak_ = 0;
    } else if (++lateStreak_ >= kLateStreak) {
        lateFlag_ = true;
        cooldown_ = preroll_ + 4;
        lateStreak_ = 0;
    }
    return S_OK;
}

void Runner::logEvent(const char* text, double ahead)
{
    ++eventCount_;
    if (eventCount_ <= 10 || eventCount_ % 50 == 0)
        qInfo("DeckLink output %s %s: %s (frame %.2f frames ahead of the card, %d events)", qUtf8Printable(deviceName_),
              qUtf8Printable(modeName_), text, ahead, eventCount_);
}

}  // namespace kvn::decklink
