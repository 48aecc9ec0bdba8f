// The replay's audio recorder: pumping a tap into .pcm and .aidx, reading
// spans back by time, and trims.
#include "replay/audio_recorder.h"

#include "app/log.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "platform/thread_qos.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

// Moves sound from a tap to disk and back: pump queues what the tap holds, writerLoop takes the
// chunks in order, and append mixes them to 16-bit stereo and opens a span when time jumps. readAt
// turns a time into a frame position through index_. queueMutex_ guards the hand-over and mutex_
// the files and index; writerLoop lets go of the first before append or trimBefore takes the
// second.
constexpr double kFramesPerMs = 48.0;
constexpr double kJumpMs = 40.0;  // a larger gap in the sound's timing starts a new span
constexpr std::size_t kMaxQueuedChunks = 1000;  // pumps, one a frame: some 20 s

std::int16_t toSample(float value)
{
    // Held to the 16-bit range because summed channels can pass 1.0: 0.5 gives 16383.5 and is
    // stored as 16383, 1.5 is held at 32767.
    const double scaled = std::clamp(double(value) * 32767.0, -32768.0, 32767.0);
    return std::int16_t(scaled);  // truncated toward zero
}

}  // namespace

AudioRecorder::AudioRecorder(HeldFolderPtr folder, const std::string& name, const std::string& source, int channels,
                             AudioTapHost* taps)
    : channels_(std::max(channels, 2)), folder_(std::move(folder)), pcmName_(name + ".pcm"), aidxName_(name + ".aidx"),
      taps_(taps)
{
    index_ = readAudioIndex(*folder_, aidxName_);
    // A stereo frame is two 16-bit samples, 4 bytes: a file of 192000 bytes holds 48000 frames.
    framesWritten_ = std::max<std::int64_t>(fileSize(*folder_, pcmName_) / 4, 0);
    // Recording resumes where the last span ended: a span from 5000 ms at frame 48000, with 96000
    // frames in the file, ends at 6000 ms.
    if (!index_.empty())
        endTime_ = double(framesWritten_ - index_.back().frameIndex) / kFramesPerMs + index_.back().time;
    if (!source.empty() && taps_)
        tap_ = taps_->addTap(source, channels_);
    // Started last, when the index is loaded and all members are built: the writer uses members
    // declared after writer_.
    writer_ = std::thread([this] { writerLoop(); });
}

AudioRecorder::~AudioRecorder()
{
    if (tap_ && taps_)
        taps_->removeTap(tap_);
    {
        std::lock_guard lock(queueMutex_);
        stop_ = true;
    }
    work_.notify_all();
    writer_.join();  // after writing what was queued
    std::lock_guard lock(mutex_);
    closeFiles();
}

// One job a turn: a trim goes before the queue, and stop_ counts only when neither is waiting, so
// the destructor loses no queued sound.
void AudioRecorder::writerLoop()
{
    setThreadQos(ThreadWorker);
    std::unique_lock lock(queueMutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty() || trimRequest_ > 0; });
        if (trimRequest_ > 0) {
            const double cut = trimRequest_;
            // Cleared before the lock is let go, so that a request made during the trim stays for
            // the next turn.
            trimRequest_ = 0;
            busy_ = true;
            lock.unlock();
            trimBefore(cut);
            lock.lock();
        } else if (!queue_.empty()) {
            Chunk chunk = std::move(queue_.front());
            queue_.pop_front();
            // Set while the lock is still held: finish would otherwise see an empty queue while
            // this chunk is not yet written.
            busy_ = true;
            lock.unlock();
            append(chunk.frames.data(), std::int64_t(chunk.frames.size()) / chunk.channels, chunk.channels,
                   chunk.start);
            lock.lock();
        } else if (stop_) {
            return;
        }
        busy_ = false;
        idle_.notify_all();
    }
}

void AudioRecorder::requestTrim(double timeMs)
{
    {
        std::lock_guard lock(queueMutex_);
        // There is one slot: a newer time replaces one not yet taken, and 0 stands for no request.
        trimRequest_ = timeMs;
    }
    work_.notify_one();
}

void AudioRecorder::finish()
{
    std::unique_lock lock(queueMutex_);
    idle_.wait(lock, [this] { return queue_.empty() && trimRequest_ <= 0 && !busy_; });
}

void AudioRecorder::closeFiles()
{
    for (int* fd : {&pcmFd_, &aidxFd_, &reader_}) {
        // With -1 set, append and readAt open the files again by name when they next need them, as
        // after a trim.
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void AudioRecorder::pump(double nowMs)
{
    if (!tap_)
        return;
    const std::uint64_t waiting = tap_->ring.available();
    if (waiting == 0)
        return;
    Chunk chunk{std::vector<float>(std::size_t(waiting) * std::size_t(tap_->channels)), tap_->channels, 0};
    const std::uint64_t n = tap_->ring.read(chunk.frames.data(), waiting);
    if (n == 0)
        return;
    // The count that was really read decides the size, since writerLoop works out the chunk's
    // frames from it.
    chunk.frames.resize(std::size_t(n) * std::size_t(tap_->channels));
    // The sound ends at nowMs: 480 frames last 10 ms, so at 1000 the chunk starts at 990.
    chunk.start = nowMs - double(n) * 1000.0 / 48000.0;
    {
        std::lock_guard lock(queueMutex_);
        // A writer stuck on the disk loses the oldest sound, not memory.
        while (queue_.size() >= kMaxQueuedChunks)
            queue_.pop_front();
        queue_.push_back(std::move(chunk));
    }
    work_.notify_one();
}

void AudioRecorder::append(const float* frames, std::int64_t count, int channels, double startMs)
{
    if (count <= 0)
        return;
    std::lock_guard lock(mutex_);
    if (pcmFd_ < 0) {
        pcmFd_ = openAppending(*folder_, pcmName_);
        if (pcmFd_ >= 0)
            aidxFd_ = openAppending(*folder_, aidxName_);
    }
    if (pcmFd_ < 0 || aidxFd_ < 0) {
        if (!warned_)
            logWarning(QStringLiteral("Instant Replay: cannot write %1: %2")
                           .arg(QString::fromStdString(pcmPath()), QString::fromUtf8(std::strerror(errno))));
        warned_ = true;
        return;
    }
    // A clock that stepped back behind the last span continues that span:
    // a record out of time order would hide every later one from readAt.
    if (index_.empty() || (std::abs(startMs - endTime_) > kJumpMs && startMs > index_.back().time)) {
        // With sound ending at 1000 ms, a chunk at 1030 joins the span and one at 1050 opens a new
        // one. The record goes out before its samples and points at the frame the first of them
        // will take.
        const AudioIndexRecord record{startMs, framesWritten_};
        struct stat info {};
        const bool sized = ::fstat(aidxFd_, &info) == 0;
        if (!sized || !writeFully(aidxFd_, &record, sizeof record)) {
            // A partly written record would put all later ones out of step in the file.
            if (sized)
                ::ftruncate(aidxFd_, info.st_size);
            return;
        }
        index_.push_back(record);
        endTime_ = startMs;
    }
    samples_.resize(std::size_t(count) * 2);
    for (std::int64_t i = 0; i < count; ++i) {
        // Even channels go left and odd ones right: four channels give 0+2 and 1+3, and a single
        // channel is heard on the left only.
        float left = 0, right = 0;
        const float* frame = frames + i * channels;
        for (int c = 0; c < channels; ++c)
            (c % 2 == 0 ? left : right) += frame[c];
        samples_[std::size_t(i) * 2] = toSample(left);
        samples_[std::size_t(i) * 2 + 1] = toSample(right);
    }
    const off_t before = off_t(framesWritten_) * 4;
    if (!writeFully(pcmFd_, samples_.data(), samples_.size() * sizeof(std::int16_t))) {
        // A full disk: the torn tail is cut so that frame positions stay true.
        ::ftruncate(pcmFd_, before);
        if (!warned_)
            logWarning(QStringLiteral("Instant Replay: cannot append to %1: %2")
                           .arg(QString::fromStdString(pcmPath()), QString::fromUtf8(std::strerror(errno))));
        warned_ = true;
        endTime_ += double(count) / kFramesPerMs;  // the next write opens a new span if time jumped
        return;
    }
    // A success arms the warning again, so a lasting failure is logged once.
    warned_ = false;
    framesWritten_ += count;
    endTime_ += double(count) / kFramesPerMs;
}

void AudioRecorder::discard()
{
    // Sound left in the ring would be dated by the next pump as if it had just ended.
    if (tap_)
        tap_->ring.discardWaiting();
}

void AudioRecorder::readAt(double timeMs, float* out, std::int64_t frames)
{
    // Silence comes first, so that the early returns and a short read below still leave all of
    // `out` filled.
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex_);
    const auto after = std::upper_bound(index_.begin(), index_.end(), timeMs,
                                        [](double t, const AudioIndexRecord& r) { return t < r.time; });
    if (after == index_.begin())
        return;
    // The last span that starts at or before timeMs. If it starts at 1000 ms with frame 4800, a
    // time of 1010 gives frame 4800 + 480 = 5280.
    const AudioIndexRecord& record = *(after - 1);
    // A span ends in the file where the next one begins; a read stops there and does not go on
    // into the next span.
    const std::int64_t end = after == index_.end() ? framesWritten_ : after->frameIndex;
    const std::int64_t start = record.frameIndex + std::llround((timeMs - record.time) * kFramesPerMs);
    if (start >= end)
        return;
    const std::int64_t n = std::min(frames, end - start);
    if (reader_ < 0)
        reader_ = openReading(*folder_, pcmName_);
    if (reader_ < 0)
        return;
    std::vector<std::int16_t> raw(std::size_t(n) * 2);
    const ssize_t got = ::pread(reader_, raw.data(), raw.size() * sizeof(std::int16_t), off_t(start) * 4);
    const std::int64_t read = got > 0 ? std::int64_t(got) / 4 : 0;
    for (std::int64_t i = 0; i < read * 2; ++i)
        out[i] = float(raw[std::size_t(i)]) * (1.0f / 32768.0f);
}

void AudioRecorder::trimBefore(double timeMs)
{
    std::lock_guard lock(mutex_);
    // Cuts at span starts only: with spans at 0, 5000 and 9000 ms, a time of 4000 keeps from 5000
    // on. With no span at or after timeMs, or none to drop before it, the files stay as they are.
    const auto first = std::lower_bound(index_.begin(), index_.end(), timeMs,
                                        [](const AudioIndexRecord& r, double t) { return r.time < t; });
    std::vector<AudioIndexRecord> kept(first, index_.end());
    if (kept.empty() || kept.front().frameIndex == 0)
        return;
    closeFiles();
    const std::int64_t cut = kept.front().frameIndex;
    const TrimResult result = dropFileHead(*folder_, pcmName_, cut * 4);
    if (result == TrimResult::Failed) {
        logWarning(QStringLiteral("Instant Replay: could not free the oldest sound of %1")
                       .arg(QString::fromStdString(pcmPath())));
        return;
    }
    // A copied file begins at the cut, so positions move down by it; otherwise the kept frames
    // still have their old positions.
    if (result == TrimResult::Copied) {
        for (AudioIndexRecord& record : kept)
            record.frameIndex -= cut;
        framesWritten_ -= cut;
    }
    if (!writeAudioIndex(*folder_, aidxName_, kept))
        logWarning(QStringLiteral("Instant Replay: could not rewrite %1").arg(QString::fromStdString(indexPath())));
    index_ = std::move(kept);
}

void AudioRecorder::deleteAudio()
{
    std::lock_guard lock(mutex_);
    closeFiles();
    folder_->remove(QString::fromStdString(pcmName_));
    folder_->remove(QString::fromStdString(aidxName_));
    // With the index empty and the count at 0, the next append opens a span at frame 0.
    index_.clear();
    framesWritten_ = 0;
    endTime_ = 0;
}

std::size_t AudioRecorder::recordCount() const
{
    std::lock_guard lock(mutex_);
    return index_.size();
}

double AudioRecorder::firstTime() const
{
    std::lock_guard lock(mutex_);
    return index_.empty() ? 0.0 : index_.front().time;
}

double AudioRecorder::endTime() const
{
    std::lock_guard lock(mutex_);
    return endTime_;
}

std::int64_t AudioRecorder::framesWritten() const
{
    std::lock_guard lock(mutex_);
    return framesWritten_;
}

}  // namespace kvn
