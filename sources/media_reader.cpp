// The media thread's loop: reading, decoding, queueing, seeks and the end of
// the input.
#include "sources/media_reader.h"

#include "audio/audio_ring.h"
#include "sources/srt_input.h"
#include "sources/url_redaction.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kvn {

namespace {

// Has the same value as kPlaybackSampleRate on the consumer side. The two must stay equal, or both
// sides would work out different end times for the same queued block.
constexpr std::int64_t kReaderSampleRate = 48000;

// Counts frames, not single samples: 480 frames give 10000 us whatever the channel count.
// Multiplying first keeps the precision; the division then drops the fraction, so 1024 frames give
// 21333.
std::int64_t soundUs(std::int64_t frames) { return frames * 1000000 / kReaderSampleRate; }

// The name of a file or the last part of an address, passwords hidden.
QString shownName(const std::string& path)
{
    QString text = QString::fromStdString(redactUrl(path)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole text.
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

// Lets decoding towards the current target go on although a newer seek waits, so a quick run of
// seeks still gets closer to its pictures. The wait ends once the target or the end of the input
// is reached, and the packet limit keeps a target far from its key frame from blocking newer
// seeks.
bool seekDeferred(const SeekProgress& p)
{
    return p.targetPending && p.hasVideo && p.heldPicture && !p.reachedTarget && !p.endOfInput &&
           p.packetsSinceSeek < MediaReader::kSeekPatiencePackets;
}

void MediaSource::threadMain()
{
    MediaReader reader(*this);
    reader.run();
}

MediaReader::MediaReader(MediaSource& source)
    : source_(source), s_(source.state()), packet_(av_packet_alloc()), decoded_(av_frame_alloc()),
      held_(av_frame_alloc())
{
}

// run() has already called close() when it returns, so close() must bear a second call.
MediaReader::~MediaReader()
{
    close();
    av_packet_free(&packet_);
    av_frame_free(&decoded_);
    av_frame_free(&held_);
}

void MediaReader::run()
{
    // The stop flag is looked at between passes, so a pass must not wait for long; its own waits
    // are bounded to 200 ms at most.
    while (!s_.stop.load())
        pass();
    close();
}

void MediaReader::wait(int ms)
{
    // The wait has no condition: a notification, the timeout or a spurious wake-up ends it alike.
    // Callers simply return to run(), and the next pass looks at the state afresh.
    std::unique_lock lock(s_.mutex);
    if (!s_.stop.load())
        s_.wake.wait_for(lock, std::chrono::milliseconds(ms));
}

// After a seek: the decoders and the sound waiting to be interleaved start again.
void MediaReader::flushDecoders()
{
    // Flushing also ends a decoder's draining state. The decoder can be null here when a
    // replacement could not be opened.
    if (video_)
        avcodec_flush_buffers(video_);
    if (audio_)
        avcodec_flush_buffers(audio_);
    for (Track& t : tracks_) {
        avcodec_flush_buffers(t.decoder);
        t.fifo.clear();
    }
    mainFifo_.clear();
    // With the fifo empty, the next main block sets the start time again from its own timestamp.
    mainFifoStart_ = kNoTime;
}

void MediaReader::freePending()
{
    // The list owns its packets. The loop frees through a copy of each pointer, so the list must
    // be cleared right after.
    for (AVPacket* packet : pending_)
        av_packet_free(&packet);
    pending_.clear();
    pendingBytes_ = 0;
}

// One step of the thread: open if needed, follow a loop or a seek, move due sound, then read a
// packet, decode a parked one or wait briefly. Position changes come first so that nothing more is
// read for a position already left.
void MediaReader::pass()
{
    // Taking the request before opening means that one made during open() stays set and is served
    // by the next pass.
    const bool reopen = s_.reopenRequested.exchange(false);
    if (!reopen && !opened_) {
        // A stream is tried again once stallTimeoutMs has passed since the last attempt: 2000 ms
        // is compared as 2000000 us. A failed file waits for reopenRequested, and an empty path
        // gets a single attempt.
        const bool retryStream = isStream() && s_.now() - lastOpenAttempt_ > std::int64_t(s_.options.stallTimeoutMs) * 1000;
        const bool firstAttempt = path_.empty() && !attempted_;
        if (!(path_.empty() ? firstAttempt : retryStream)) {
            wait(100);
            return;
        }
    }
    if (reopen || !opened_) {
        attempted_ = true;
        lastOpenAttempt_ = s_.now();
        {
            // Read before open(): a seek or switch made while opening raises the shared
            // generation, so what this thread decodes under the older number is recognised as
            // outdated.
            std::lock_guard lock(s_.mutex);
            generation_ = s_.generation;
        }
        const bool opened = open();
        // play() and restart() look at this flag to ask for another attempt. Streams leave it
        // false because they retry by time.
        s_.openFailed = !opened && !isStream();
        if (s_.openFailed && !path_.empty()) {
            // A file is tried again only when asked: until then it is not
            // playing. (Without a file, as an empty list, it waits for one.)
            SourceInfo stopped;
            stopped.stopped = true;
            report(stopped);
        }
        if (!opened) {
            wait(200);
            return;
        }
    }

    // The player may have taken over the pass read ahead since the last step. Adopting its
    // generation first lets the reading below continue as the current pass.
    followLoop();
    if (s_.seekRequested.load() &&
        !seekDeferred({.targetPending = heldTarget_ != kNoTime,
                       .hasVideo = videoIndex_ >= 0,
                       .heldPicture = held_->buf[0] != nullptr,
                       .reachedTarget = heldReachedTarget_,
                       .endOfInput = endOfInput_,
                       .packetsSinceSeek = packetsSinceSeek_}))
        takeSeek();
    // Called on each pass so that the ring is refilled between packets. pumpAudio() locks the
    // mutex itself, so it must not be held here.
    source_.pumpAudio();
    if (isStream()) {
        readPacket(false);
        return;
    }
    if (prerolling_) {
        readNextPass();
        return;
    }

    if (!video_ && !pending_.empty())
        freePending();  // kept for a decoder that could not be opened again
    bool videoFull = false;
    bool audioWants = false;
    {
        // The picture queue is full by time span or by count, whichever comes first; the span
        // needs two pictures with known times. Sound is judged apart, because reading may have to
        // go on for it while the pictures are full.
        std::lock_guard lock(s_.mutex);
        const auto& queue = s_.videoQueue;
        const bool spanFull = queue.size() >= 2 && queue.back().pts != kNoTime && queue.front().pts != kNoTime &&
                              queue.back().pts - queue.front().pts >= kQueuedSpanUs;
        videoFull = videoIndex_ >= 0 && (spanFull || queue.size() >= std::size_t(kQueuedPictures));
        const std::int64_t span = s_.audioQueue.empty() ? 0 : s_.audioQueue.back().pts - s_.audioQueue.front().pts;
        // While sound is short, video packets met on the way are parked in pending_; the byte
        // limit stops that from growing without end when sound lies far behind the pictures in the
        // file.
        audioWants = audioIndex_ >= 0 && span <= kSoundReadAheadUs && pendingBytes_ < kPendingBytesLimit;
    }
    // Parked packets are decoded before new ones are read, which keeps the decoding order.
    // sendVideo() does not take ownership, so the packet is freed here.
    if (!videoFull && !pending_.empty() && video_) {
        AVPacket* packet = pending_.front();
        pending_.pop_front();
        pendingBytes_ -= std::max(packet->size, 0);
        sendVideo(packet);
        av_packet_free(&packet);
    } else if (!readEnded_) {
        // Nothing to do when sound has enough and the pictures are full or absent. In a file
        // without sound, a full picture queue alone makes the thread idle.
        const bool idle = !audioWants && (videoIndex_ < 0 || videoFull);
        if (!idle && !endOfInput_) {
            readPacket(videoFull);
            return;
        }
        // After the end of the input each pass comes through here, so noteEnded() is asked again
        // until the last picture has been shown. The short timeout also keeps pumpAudio() running
        // when nobody notifies.
        std::unique_lock lock(s_.mutex);
        noteEnded();
        if (!s_.stop.load())
            s_.wake.wait_for(lock, std::chrono::milliseconds(5));
    } else if (!pending_.empty()) {
        // The file is read to its end, but parked packets still wait for room in the picture
        // queue.
        wait(5);
    } else {
        // The last parked packet has been decoded. Draining earlier would have put the decoder at
        // its end before it had seen them all.
        readEnded_ = false;
        endOfInput();
    }
}

void MediaReader::readPacket(bool videoFull)
{
    // The deadline covers this one read and is cleared right after it. Reads of files run without
    // one.
    if (isStream())
        ioDeadlineUs_ = av_gettime_relative() + kStreamSilenceUs;
    const int result = av_read_frame(format_, packet_);
    ioDeadlineUs_ = 0;
    if (result >= 0) {
        ++packetsSinceSeek_;
        if (s_.srtSince.load() != 0)
            updateLinkFigures();
        const int index = packet_->stream_index;
        if (index == videoIndex_ && video_) {
            // A packet is also parked when others already wait, even if the queue has room again,
            // or it would overtake them. The clone holds its own reference, since packet_ is
            // emptied below.
            if (!isStream() && (videoFull || !pending_.empty())) {
                pending_.push_back(av_packet_clone(packet_));
                pendingBytes_ += std::max(packet_->size, 0);
            } else {
                sendVideo(packet_);
            }
        } else if (index == audioIndex_ && audio_) {
            sendAudio(audio_, packet_, -1);
        } else {
            for (std::size_t t = 0; t < tracks_.size(); ++t)
                if (tracks_[t].index == index)
                    sendAudio(tracks_[t].decoder, packet_, int(t));
        }
        av_packet_unref(packet_);
        return;
    }
    // No packet is ready yet, which is not an end. Any other negative result, a read error
    // included, is handled as the end of the input.
    if (result == AVERROR(EAGAIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return;
    }
    // With packets still parked, the end is put off until pass() has decoded them.
    if (!pending_.empty())
        readEnded_ = true;
    else
        endOfInput();
}

void MediaReader::updateLinkFigures()
{
    const std::int64_t now = s_.now();
    // Limits the update to once per kLinkUpdateUs; a zero time lets the first one through.
    if (lastLinkUpdate_ != 0 && now - lastLinkUpdate_ <= kLinkUpdateUs)
        return;
    SrtLinkStats link;
    if (srt_ && srt_->stats(link)) {
        s_.receivedBytes = link.bytes;
        s_.receiveMbps = link.mbps;
        s_.lossPct = link.lossPct;
        s_.rttMs = link.rttMs;
    } else if (format_->pb) {
        // FFmpeg's own transport counts what it read; loss and round trip stay unknown.
        const std::int64_t bytes = format_->pb->bytes_read;
        // Bits received since the last update over the seconds passed: 1250000 bytes more after
        // one second give 10 Mbit/s. The first update has nothing to compare with and just records
        // the count.
        if (lastLinkUpdate_ != 0)
            s_.receiveMbps = double(bytes - s_.receivedBytes.load()) * 8 / (double(now - lastLinkUpdate_) / 1e6) / 1e6;
        s_.receivedBytes = bytes;
    }
    lastLinkUpdate_ = now;
}

// Feeds one packet and takes out every picture it makes ready. When the failures of a hardware
// decoder call for it, the decoder is replaced and the same packet sent again, so the packet must
// stay valid until this returns; the caller keeps ownership.
void MediaReader::sendVideo(AVPacket* packet)
{
    const int sent = avcodec_send_packet(video_, packet);
    // EAGAIN and EOF report the decoder's state, not a picture it could not decode, so they do not
    // count as failures.
    if (device_ && packet && sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF)
        fallback_.failed();
    receiveVideo();
    if (!device_ || !packet || !fallback_.due())
        return;
    // Must be read before the context is freed below.
    const AVCodecID codec = video_->codec_id;
    fallback_.fallBack(path_, codec == AV_CODEC_ID_PRORES);
    avcodec_free_context(&video_);
    av_buffer_unref(&device_);
    video_ = openVideoDecoder(format_->streams[videoIndex_]);
    // Without a decoder readPacket() skips the video packets, and pass() frees those already
    // parked.
    if (!video_)
        return;
    avcodec_send_packet(video_, packet);
    receiveVideo();
}

void MediaReader::receiveVideo()
{
    // A packet can yield no picture, one or several, so this goes on until the decoder asks for
    // more input, ends or fails.
    for (;;) {
        const int got = avcodec_receive_frame(video_, decoded_);
        if (got < 0) {
            if (device_ && got != AVERROR(EAGAIN) && got != AVERROR_EOF)
                fallback_.failed();
            return;
        }
        onPicture(decoded_);
        av_frame_unref(decoded_);
    }
}

void MediaReader::sendAudio(AVCodecContext* decoder, AVPacket* packet, int track)
{
    avcodec_send_packet(decoder, packet);
    receiveAudio(decoder, track);
}

void MediaReader::receiveAudio(AVCodecContext* decoder, int track)
{
    // Shares decoded_ with the video path. That works because one thread uses it and each user
    // empties it before the next.
    while (avcodec_receive_frame(decoder, decoded_) >= 0) {
        onSound(decoded_, track);
        av_frame_unref(decoded_);
    }
}

std::int64_t MediaReader::frameTimeUs(const AVFrame& frame, int streamIndex) const
{
    // The best-effort time comes first, as it can still be known when a picture carries no pts of
    // its own.
    const std::int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (pts == AV_NOPTS_VALUE)
        return kNoTime;
    // Times count from the start of the media, like the play clock. With a time base of 1/90000,
    // pts 180000 is 2000000 us; a startTime_ of 500000 leaves 1500000. Seeks add startTime_ back.
    return av_rescale_q(pts, format_->streams[streamIndex]->time_base, AVRational{1, 1000000}) - startTime_;
}

void MediaReader::onPicture(AVFrame* picture)
{
    if (!infoLogged_) {
        infoLogged_ = true;
        logVideoInfo(*picture);
    }
    const MediaOptions& o = s_.options;
    if (isStream()) {
        FramePtr frame = conv_.picture(*picture, fallback_, o.outWidth, o.outHeight);
        if (!frame)
            return;
        // Without pacing, or under genlock, the picture goes out at once; otherwise it waits in
        // liveQueue for tick() to pull it.
        if (!o.paced || source_.genlock.load()) {
            source_.deliver(std::move(frame));
            return;
        }
        source_.noteArrival();
        std::lock_guard lock(s_.mutex);
        s_.liveQueue.push_back(std::move(frame));
        ++s_.livePushes;
        // Bounds the queue when nobody pulls. The oldest picture goes, so the delay does not build
        // up.
        if (s_.liveQueue.size() > 6) {
            s_.liveQueue.pop_front();
            ++s_.droppedPictures;
        }
        return;
    }

    followLoop();
    std::int64_t pts = frameTimeUs(*picture, videoIndex_);
    // A seek has been made since this thread took its generation, so the picture belongs to the
    // position before it.
    const bool oldPosition = s_.generation.load() != generation_;
    // Half a picture of tolerance picks the one nearest the target. For a target of 1000000 and a
    // duration of 40000, a picture at 960000 is held back (980000), while one at 985000 is shown
    // (1005000).
    const bool beforeTarget = heldTarget_ != kNoTime && pts != kNoTime && pts + pictureDuration_ / 2 < heldTarget_;
    if (oldPosition || beforeTarget) {
        // Kept back: shown only if the next seek comes before the target is reached.
        if (oldPosition && heldTarget_ != kNoTime && !beforeTarget)
            heldReachedTarget_ = true;
        // av_frame_ref() needs an empty destination. It adds a reference without copying the
        // picture, and the caller still empties its own frame.
        av_frame_unref(held_);
        av_frame_ref(held_, picture);
        return;
    }
    // Converted without the mutex, so the player is not blocked meanwhile. The generation can
    // change during that time, which is why it is checked again under the lock.
    FramePtr frame = conv_.picture(*picture, fallback_, o.outWidth, o.outHeight);
    if (!frame)
        return;
    std::lock_guard lock(s_.mutex);
    // A loop may have taken over during the conversion; without this its picture would be dropped
    // as outdated by the next check.
    followLoopLocked();
    if (s_.generation.load() != generation_)
        return;
    auto& queue = prerolling_ ? s_.nextPassPictures : s_.videoQueue;
    // A picture without a time follows the last queued one by a picture's duration, or stands at
    // the seek target if it is the first.
    if (pts == kNoTime)
        pts = !queue.empty() ? queue.back().pts + pictureDuration_ : std::max<std::int64_t>(heldTarget_, 0);
    queue.push_back({std::move(frame), pts});
    // The first picture queued completes the seek: later pictures and sound are no longer measured
    // against the target.
    heldTarget_ = kNoTime;
    heldReachedTarget_ = false;
    av_frame_unref(held_);
    if (prerolling_)
        s_.nextPassGeneration = generation_;  // a loop may take it over now
    else
        source_.releaseClockHold();
}

void MediaReader::onSound(AVFrame* frame, int track)
{
    if (track < 0) {
        if (!fitResampler(resampler_, mainInput_, *frame))
            return;
        // An upper bound that includes what the resampler still holds back; the buffer is cut to
        // the converted count afterwards.
        const int room = swr_get_out_samples(resampler_, frame->nb_samples);
        if (room <= 0)
            return;
        std::vector<float> samples(std::size_t(room) * std::size_t(mainChannels_));
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
        const int n = swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
        if (n <= 0)
            return;
        samples.resize(std::size_t(n) * std::size_t(mainChannels_));
        const std::int64_t pts = frameTimeUs(*frame, audioIndex_);
        if (tracks_.empty()) {
            queueSound(std::move(samples), n, pts);
            return;
        }
        // The time is taken when the fifo is empty; samples added later follow on, and
        // interleaveTracks() moves the start forward. Streams need no time, as their sound goes
        // straight to the ring.
        if (mainFifo_.empty())
            mainFifoStart_ = isStream() ? kNoTime : pts;
        mainFifo_.insert(mainFifo_.end(), samples.begin(), samples.end());
        interleaveTracks();
        return;
    }
    // The frame times of further tracks are not used: their samples line up with the main track by
    // position in the fifos.
    Track& t = tracks_[std::size_t(track)];
    if (!fitResampler(t.resampler, t.input, *frame))
        return;
    const int room = swr_get_out_samples(t.resampler, frame->nb_samples);
    if (room <= 0)
        return;
    std::vector<float> samples(std::size_t(room) * std::size_t(t.channels), 0.0f);
    auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
    const int n = swr_convert(t.resampler, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                              frame->nb_samples);
    if (n <= 0)
        return;
    t.fifo.insert(t.fifo.end(), samples.begin(), samples.begin() + std::ptrdiff_t(n) * t.channels);
    interleaveTracks();
}

// Joins the main track and the further tracks into rows of one sample per channel, as many as can
// be filled, and queues them under the main track's time.
void MediaReader::interleaveTracks()
{
    // A track holding samples limits the block: 1024 main frames and 512 in a track give 512. An
    // empty track holds everything back until kTrackWaitFrames main frames wait; from then on it
    // is left silent, so a track without data cannot stop the sound.
    std::int64_t n = std::int64_t(mainFifo_.size()) / mainChannels_;
    for (const Track& t : tracks_)
        if (!t.fifo.empty() || n < kTrackWaitFrames)
            n = std::min(n, std::int64_t(t.fifo.size()) / t.channels);
    if (n <= 0)
        return;
    // This must cover the main channels plus those of every track, since each row is filled up to
    // that sum. With a stereo main track and two stereo tracks, the tracks start at columns 2 and
    // 4.
    const int channels = s_.channels;
    std::vector<float> block(std::size_t(n) * std::size_t(channels), 0.0f);
    for (std::int64_t i = 0; i < n; ++i) {
        float* row = block.data() + i * channels;
        for (int c = 0; c < mainChannels_; ++c)
            row[c] = mainFifo_[std::size_t(i * mainChannels_ + c)];
        int at = mainChannels_;
        for (const Track& t : tracks_) {
            // A track with nothing here keeps the zeros the block was made with, while its columns
            // stay reserved.
            if (std::int64_t(t.fifo.size()) / t.channels > i)
                for (int c = 0; c < t.channels; ++c)
                    row[at + c] = t.fifo[std::size_t(i * t.channels + c)];
            at += t.channels;
        }
    }
    mainFifo_.erase(mainFifo_.begin(), mainFifo_.begin() + std::ptrdiff_t(n * mainChannels_));
    // An empty track took no part in the block, so no more is erased than it holds.
    for (Track& t : tracks_)
        t.fifo.erase(t.fifo.begin(),
                     t.fifo.begin() + std::ptrdiff_t(std::min<std::size_t>(std::size_t(n * t.channels), t.fifo.size())));
    const std::int64_t start = mainFifoStart_;
    if (mainFifoStart_ != kNoTime)
        mainFifoStart_ += soundUs(n);
    queueSound(std::move(block), n, start);
}

void MediaReader::queueSound(std::vector<float> samples, std::int64_t frames, std::int64_t pts)
{
    // A stream's sound skips the queue and its times. A block whose channel count does not fit the
    // ring is left out, since it would shift the channels of what follows.
    if (isStream()) {
        if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&source_.audio);
            ring && std::int64_t(samples.size()) == frames * ring->channels())
            ring->write(samples.data(), std::uint64_t(frames));
        return;
    }
    if (heldTarget_ != kNoTime && pts != kNoTime && pts + soundUs(frames) < heldTarget_ - MediaSource::State::kSoundLateUs)
        return;  // ends well before the seek target
    std::lock_guard lock(s_.mutex);
    // The same order as for pictures: follow a loop first, then drop what belongs to an older
    // position.
    followLoopLocked();
    if (s_.generation.load() != generation_)
        return;
    auto& queue = prerolling_ ? s_.nextPassSound : s_.audioQueue;
    // Sound without a time starts where the last queued block ends, or at the start of its pass
    // when the queue is empty.
    if (pts == kNoTime) {
        if (!queue.empty()) {
            const QueuedSound& last = queue.back();
            pts = last.pts + soundUs(std::int64_t(last.samples.size()) / std::max(s_.channels.load(), 1));
        } else {
            pts = prerolling_ ? s_.nextPassFrom : s_.basePosition.load();
        }
    }
    queue.push_back({std::move(samples), pts});
    // Without pictures, the first sound completes the seek and starts the clock. With pictures
    // this is left to onPicture(), so the clock does not run before there is something to show.
    if (videoIndex_ < 0) {
        heldTarget_ = kNoTime;
        if (prerolling_)
            s_.nextPassGeneration = generation_;
        else
            source_.releaseClockHold();
    }
}

void MediaReader::takeSeek()
{
    // Cleared before the target is read: a seek arriving in between sets it again and is served by
    // another pass, whereas clearing it afterwards could lose that seek.
    s_.seekRequested = false;
    if (heldTarget_ != kNoTime && held_->buf[0])
        if (FramePtr frame = conv_.picture(*held_, fallback_, s_.options.outWidth, s_.options.outHeight))
            source_.deliver(std::move(frame));  // the last picture decoded towards the earlier target
    av_frame_unref(held_);
    heldReachedTarget_ = false;
    std::int64_t target = 0;
    {
        // A seek sets its target, its request and the new generation under
        // the mutex: read them together, or a request seen half-made would
        // leave the thread on the old generation for good.
        std::lock_guard lock(s_.mutex);
        generation_ = s_.generation;
        target = s_.seekTarget;
    }
    // Lands at or before the target, since decoding has to start from a key frame; heldTarget_
    // then keeps the pictures in between from being queued.
    av_seek_frame(format_, -1, target + startTime_, AVSEEK_FLAG_BACKWARD);
    flushDecoders();
    endOfInput_ = false;
    s_.ended = false;
    freePending();
    readEnded_ = false;
    prerolling_ = false;
    nextPassEnded_ = false;
    std::lock_guard lock(s_.mutex);
    s_.videoQueue.clear();
    s_.audioQueue.clear();
    s_.nextPassPictures.clear();
    s_.nextPassSound.clear();
    s_.nextPassGeneration = -1;
    // pullPicture() skips a picture with the time last shown. Without this reset, a seek to the
    // picture already on show would bring nothing.
    s_.lastShownPts = kNoTime;
    heldTarget_ = target;
    packetsSinceSeek_ = 0;
}

void MediaReader::drain()
{
    if (video_) {
        // A null packet makes the decoder hand out the pictures it still holds. The flush
        // afterwards lets it take packets again, which a later seek or the next loop pass needs.
        avcodec_send_packet(video_, nullptr);
        receiveVideo();
        avcodec_flush_buffers(video_);
    }
    if (audio_) {
        avcodec_send_packet(audio_, nullptr);
        receiveAudio(audio_, -1);
        avcodec_flush_buffers(audio_);
    }
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        avcodec_send_packet(tracks_[t].decoder, nullptr);
        receiveAudio(tracks_[t].decoder, int(t));
        avcodec_flush_buffers(tracks_[t].decoder);
    }
}

void MediaReader::endOfInput()
{
    drain();
    if (prerolling_) {
        nextPassEnded_ = true;  // what is read ahead is the whole clip
        return;
    }
    if (isStream()) {
        report(errorReport("Stream disconnected, reconnecting\u2026"));
        close();
        // pass() counts stallTimeoutMs from here, so reconnecting does not start at once.
        lastOpenAttempt_ = s_.now();
        return;
    }
    endOfInput_ = true;
    FramePtr last;
    std::int64_t lastPts = kNoTime;
    if (heldTarget_ != kNoTime && held_->buf[0]) {
        // The target lies beyond the last picture: that picture stands at the end.
        last = conv_.picture(*held_, fallback_, s_.options.outWidth, s_.options.outHeight);
        lastPts = frameTimeUs(*held_, videoIndex_);
        if (lastPts == kNoTime)
            lastPts = s_.seekTarget;
    }
    av_frame_unref(held_);
    heldTarget_ = kNoTime;
    heldReachedTarget_ = false;
    {
        std::lock_guard lock(s_.mutex);
        // A seek came in meanwhile: this end belongs to the old position and must not be recorded
        // for the new one.
        if (s_.generation.load() != generation_)
            return;
        if (last)
            s_.videoQueue.push_back({std::move(last), lastPts});
        // Set under the same lock as the last picture is queued. Otherwise allHandedOut() could
        // find an empty queue with the end already marked and loop before that picture was shown.
        s_.inputEndGeneration = generation_;
        // If nothing was queued after the seek, nothing else would release the clock.
        source_.releaseClockHold();
    }
    if (s_.loop.load())
        startNextPass();
}

// A loop's next pass is read from its mark-in while the last pictures of
// this one are still shown: the restart then waits on no seek and no
// decoder, which on a busy machine could come a frame late and pass the
// first picture over.
void MediaReader::startNextPass()
{
    if (!format_ || (videoIndex_ < 0 && audioIndex_ < 0))
        return;
    // The same clamping and conversion as in seekFrom(), because takeNextPass() compares both
    // values for equality. If the mark-in moves afterwards, they differ and the loop makes an
    // ordinary seek instead.
    const std::int64_t from = std::int64_t(std::clamp(std::max(s_.options.markIn, 0.0), 0.0, 1e13) * 1000);
    if (av_seek_frame(format_, -1, from + startTime_, AVSEEK_FLAG_BACKWARD) < 0)
        return;
    flushDecoders();
    heldTarget_ = from;
    heldReachedTarget_ = false;
    packetsSinceSeek_ = 0;
    // Sends pictures and sound to the next-pass queues. generation_ and endOfInput_ stay as they
    // are, so the end of the pass still being shown can be noted.
    prerolling_ = true;
    nextPassEnded_ = false;
    std::lock_guard lock(s_.mutex);
    s_.nextPassPictures.clear();
    s_.nextPassSound.clear();
    s_.nextPassFrom = from;
    // Nothing can be taken over until the first picture, or the first sound of a file without
    // pictures, sets the generation.
    s_.nextPassGeneration = -1;
}

// The caller holds the mutex. Reading ahead stops at a full picture queue, when both pictures and
// sound suffice for the restart, or when sound alone reaches its read-ahead limit.
bool MediaReader::nextPassFull() const
{
    const auto& pictures = s_.nextPassPictures;
    const auto& sound = s_.nextPassSound;
    if (pictures.size() >= std::size_t(kQueuedPictures))
        return true;
    const int channels = std::max(s_.channels.load(), 1);
    // Unlike the span in pass(), this one includes the length of the last block.
    const std::int64_t soundSpan =
        sound.empty() ? 0
                      : sound.back().pts + soundUs(std::int64_t(sound.back().samples.size()) / channels) - sound.front().pts;
    const bool picturesEnough = videoIndex_ < 0 || pictures.size() >= std::size_t(kNextPassPictures);
    const bool soundEnough = audioIndex_ < 0 || soundSpan >= kNextPassSoundUs;
    return (picturesEnough && soundEnough) || soundSpan >= kSoundReadAheadUs;
}

void MediaReader::readNextPass()
{
    {
        std::unique_lock lock(s_.mutex);
        // After a takeover prerolling_ is false, and pass() goes on with ordinary reading next
        // time.
        followLoopLocked();
        // pass() returns before its own call while reading ahead, so the end of the current pass
        // is noted here.
        noteEnded();
        if (!prerolling_)
            return;
        if (nextPassEnded_ || nextPassFull()) {
            if (!s_.stop.load())
                s_.wake.wait_for(lock, std::chrono::milliseconds(5));
            return;
        }
    }
    // Outside the lock, because queueing what is decoded locks the mutex again.
    readPacket(false);
}

// A loop took over the next pass read ahead: reading goes on from where
// it stands, in the loop's generation.
void MediaReader::followLoop()
{
    // Only this thread changes prerolling_, so it can be tested without the lock.
    if (!prerolling_)
        return;
    std::lock_guard lock(s_.mutex);
    followLoopLocked();
}

void MediaReader::followLoopLocked()
{
    // The mutex must be held. Adoption needs the current generation to be the one takeNextPass()
    // made: reading in 4, a takeover sets both to 5 and is followed, while a seek that then makes
    // 6 leaves the adopted one at 5 and is not.
    const std::int64_t generation = s_.generation.load();
    if (!prerolling_ || generation == generation_ || s_.adoptedGeneration.load() != generation)
        return;
    generation_ = generation;
    prerolling_ = false;
    // A clip read ahead to its end finds that end again in this pass.
    endOfInput_ = false;
    nextPassEnded_ = false;
    readEnded_ = false;
}

// The mutex held: the input's end is reached and all of it handed out.
void MediaReader::noteEnded()
{
    // The last picture stays in the queue after it is shown, so a single entry with the time last
    // shown counts as handed out. tick() and play() act on this flag.
    if (endOfInput_ && s_.audioQueue.empty() &&
        (s_.videoQueue.empty() || (s_.videoQueue.size() == 1 && s_.videoQueue.front().pts == s_.lastShownPts)))
        s_.ended = true;
}

void MediaReader::logVideoInfo(const AVFrame& picture)
{
    if (!video_ || videoIndex_ < 0)
        return;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
    const bool hardware = d && (d->flags & AV_PIX_FMT_FLAG_HWACCEL);
    AVPixelFormat shown = AVPixelFormat(picture.format);
    // The format of a hardware picture names just the kind of surface; the frames context knows
    // the pixel layout inside it.
    if (hardware && picture.hw_frames_ctx)
        shown = reinterpret_cast<const AVHWFramesContext*>(picture.hw_frames_ctx->data)->sw_format;
    QString decoder;
    if (hardware && device_) {
        const auto type = reinterpret_cast<const AVHWDeviceContext*>(device_->data)->type;
        decoder = QStringLiteral("hardware (%1)").arg(QString::fromUtf8(av_hwdevice_get_type_name(type)));
    } else {
        decoder = QStringLiteral("software (%1 threads%2)")
                      .arg(video_->thread_count)
                      .arg(device_ ? QStringLiteral(", no hardware decoder for this format") : QString());
    }
    QString description = QString::fromUtf8(avcodec_get_name(video_->codec_id));
    if (const char* profile = avcodec_profile_name(video_->codec_id, video_->profile))
        description += QLatin1Char(' ') + QString::fromUtf8(profile);
    const char* formatName = av_get_pix_fmt_name(shown);
    description += QLatin1Char(' ') + QString::fromUtf8(formatName ? formatName : "?") + QStringLiteral(", ") + decoder;

    const AVRational rate = av_guess_frame_rate(format_, format_->streams[videoIndex_], nullptr);
    // An unknown rate is logged as 0 fps.
    const double fps = rate.den != 0 ? av_q2d(rate) : 0.0;
    const double mbps = format_->bit_rate >= 1 ? double(format_->bit_rate) / 1000000.0 : 0.0;
    const QString line = QStringLiteral("Video %1: %2x%3 %4 fps %5 Mbit/s, %6")
                             .arg(shownName(path_))
                             .arg(picture.width)
                             .arg(picture.height)
                             .arg(fps, 0, 'f', 2)
                             .arg(mbps, 0, 'f', 1)
                             .arg(description);
    qInfo("%s", qPrintable(line));
    std::lock_guard lock(s_.mutex);
    // Kept for the falls-behind warning in tick(), which reads it under the same mutex.
    s_.decoderInfo = description.toStdString();
}

}  // namespace kvn
