#pragma once
// A session's two return senders behind the one lock the session makes,
// replaces and stops them under, while the return feed's threads push into
// them. Either may be missing (not negotiated yet, or the session ended):
// what reaches a missing one is dropped. `VideoPtr` and `AudioPtr` are the
// session's owning pointers to a VideoSender and an AudioSender.
#include "meetings/media/send_format.h"

#include <cstddef>
#include <mutex>
#include <utility>

namespace kvn::telemost {

struct Nv12Picture;

template <class VideoPtr, class AudioPtr>
struct SenderPair {
    mutable std::mutex mutex;
    VideoPtr video;
    AudioPtr audio;

    // Render thread: the picture's buffer goes to the sender (see VideoSender::push).
    void pushVideo(Nv12Picture& picture)
    {
        std::lock_guard lock(mutex);
        if (video)
            video->push(picture);
    }
    // Sound thread.
    void pushAudio(const float* samples, size_t frames)
    {
        std::lock_guard lock(mutex);
        if (audio)
            audio->push(samples, frames);
    }
    // The running senders follow at once: a muted program sends silence.
    void setSending(bool sendVideo, bool sendAudio)
    {
        std::lock_guard lock(mutex);
        if (video)
            video->sending = sendVideo;
        if (audio)
            audio->sending = sendAudio;
    }
    void setFormat(const SendFormat& format)
    {
        std::lock_guard lock(mutex);
        if (video)
            video->setFormat(format);
    }
    // Ends both senders' threads; the senders stay until reset.
    void stop()
    {
        std::lock_guard lock(mutex);
        if (video)
            video->stop();
        if (audio)
            audio->stop();
    }
    // Drops both, outside the lock: a sender's end may wait on its thread.
    void reset()
    {
        VideoPtr oldVideo;
        AudioPtr oldAudio;
        {
            std::lock_guard lock(mutex);
            oldVideo = std::move(video);
            oldAudio = std::move(audio);
        }
    }
};

}  // namespace kvn::telemost
