#include "sources/animation_stream.h"

#include "platform/thread_qos.h"
#include "sources/picture_reader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kvn {

struct AnimationStream::Impl {
    std::unique_ptr<PictureFrames> frames;  // the decoder's
    std::size_t ahead = 1;
    std::mutex mutex;
    std::condition_variable room;     // a frame was taken, or stopping
    std::condition_variable decoded;  // a frame waits, or the file gave no more
    std::deque<Frame> waiting;
    bool stopping = false;
    bool ended = false;
    std::thread thread;

    // Decoder thread. The reader's own pictures go with it, before it
    // ends: what a thread that ended allocated stays with the allocator.
    void run()
    {
        setThreadQos(ThreadWorker);
        decode();
        frames.reset();
    }

    void decode()
    {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [this] { return stopping || waiting.size() < ahead; });
                if (stopping)
                    return;
            }
            Frame frame;
            QImage image = frames->next(&frame.delayMs);
            if (image.isNull() && frames->rewind())
                image = frames->next(&frame.delayMs);
            frame.picture = pictureFrame(std::move(image));
            std::lock_guard lock(mutex);
            if (!frame.picture) {  // the file reads no more: the frame shown stays
                ended = true;
                decoded.notify_all();
                return;
            }
            waiting.push_back(std::move(frame));
            decoded.notify_all();
        }
    }
};

AnimationStream::AnimationStream(std::unique_ptr<PictureFrames> frames, int ahead) : impl_(std::make_unique<Impl>())
{
    impl_->frames = std::move(frames);
    impl_->ahead = std::size_t(std::max(ahead, 1));
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

AnimationStream::~AnimationStream()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->room.notify_all();
    impl_->thread.join();
}

std::optional<AnimationStream::Frame> AnimationStream::take()
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->waiting.empty())
        return std::nullopt;
    Frame frame = std::move(impl_->waiting.front());
    impl_->waiting.pop_front();
    impl_->room.notify_all();
    return frame;
}

bool AnimationStream::waitForAhead(int count, int ms)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->decoded.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return impl_->ended || impl_->waiting.size() >= std::size_t(count);
    }) && impl_->waiting.size() >= std::size_t(count);
}

}  // namespace kvn
