/*
 * One worker thread does the decoding, letterboxing and blending, taking its orders from two
 * single slots, a measurement and a wish, guarded by a mutex. Callers fill a slot and wake the
 * thread, which empties one slot per pass, the measurement first, and works with the lock
 * released. A newer order overwrites one not yet taken, so stale wishes are skipped. The caches
 * and the file list belong to the running thread and need no lock.
 */
#include "sources/photo_pictures.h"

#include "platform/thread_qos.h"
#include "sources/list_images.h"
#include "sources/slide_transition.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace kvn {

namespace {

constexpr std::size_t kSequenceCache = 90;
constexpr std::size_t kSlideCache = 6;
constexpr std::size_t kComposedCache = 4;

}  // namespace

struct PhotoPictures::Worker {
    QStringList files;
    QString folder;  // listed first when there are no files
    bool sequence = false;
    std::function<void(const QImage&)> deliver;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    bool busy = false;
    std::optional<Wish> wish;
    std::function<void(int, QSize)> sized;
    bool stop = false;
    std::thread thread;

    // The thread's own.
    std::map<int, QImage> decoded;
    qsizetype decodedBytes = 0;
    std::map<int, QImage> composed;

    const QImage& decodedImage(int i)
    {
        if (auto it = decoded.find(i); it != decoded.end())
            return it->second;
        // A few pictures, and no more bytes than an animation holds.
        while (!decoded.empty() &&
               (decoded.size() > (sequence ? kSequenceCache : kSlideCache) || decodedBytes > kAnimationHeldBytes)) {
            decodedBytes -= decoded.begin()->second.sizeInBytes();
            decoded.erase(decoded.begin());
        }
        const QString path = i >= 0 && i < files.size() ? files[i] : QString();
        // A failed read is cached as a null image of zero bytes, so it is not tried again while
        // the entry stays.
        const QImage& image = decoded[i] = readStill(path);  // null for no plain file
        decodedBytes += image.sizeInBytes();
        return image;
    }

    const QImage& composedImage(int i)
    {
        if (auto it = composed.find(i); it != composed.end())
            return it->second;
        if (composed.size() > kComposedCache)
            composed.erase(composed.begin());
        return composed[i] = fitImage(decodedImage(i), kSlideWidth, kSlideHeight, Qt::black);
    }

    QImage picture(const Wish& w)
    {
        if (sequence)
            return decodedImage(w.index);
        if (w.previous >= 0 && w.previous != w.index && w.progress < 1) {
            // Both slides stay cached while the change runs.
            const QImage from = composedImage(w.previous);
            // `from` is a copy because this call may evict the entry it came from, which would
            // leave a reference dangling.
            return slideTransition(from, composedImage(w.index), w.effect, w.progress);
        }
        return composedImage(w.index);
    }

    void run()
    {
        setThreadQos(ThreadWorker);
        if (files.isEmpty() && !folder.isEmpty())
            files = listImages(folder);
        for (;;) {
            std::function<void(int, QSize)> measure;
            std::optional<Wish> next;
            {
                std::unique_lock lock(mutex);
                busy = false;
                idle.notify_all();
                // The condition is tested before sleeping, so an order placed while the thread was
                // busy is not lost.
                wake.wait(lock, [this] { return stop || sized || wish; });
                if (stop)
                    return;
                // Set under the same lock that empties the slot, so settle cannot take an order in
                // the making for none.
                busy = true;
                measure = std::exchange(sized, nullptr);
                // With a measurement in hand the wish stays in its slot for the next pass.
                if (!measure)
                    next = std::exchange(wish, std::nullopt);
            }
            if (measure)
                measure(int(files.size()), files.isEmpty() ? QSize() : decodedImage(0).size());
            else if (next)
                deliver(picture(*next));
        }
    }
};

PhotoPictures::PhotoPictures(QStringList files, QString folder, bool sequence,
                             std::function<void(const QImage&)> deliver)
    : worker_(std::make_unique<Worker>())
{
    worker_->files = std::move(files);
    worker_->folder = std::move(folder);
    worker_->sequence = sequence;
    worker_->deliver = std::move(deliver);
    // Started last: the thread reads the fields above without the lock.
    worker_->thread = std::thread([worker = worker_.get()] { worker->run(); });
}

PhotoPictures::~PhotoPictures()
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stop = true;
    }
    worker_->wake.notify_one();
    // A wish still waiting is dropped, since run tests `stop` before it takes one.
    worker_->thread.join();
}

void PhotoPictures::measureFirst(std::function<void(int, QSize)> sized)
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->sized = std::move(sized);
    }
    worker_->wake.notify_one();
}

void PhotoPictures::settle()
{
    std::unique_lock lock(worker_->mutex);
    // Must not be called from `deliver` or `sized`: `busy` stays true until they return, so the
    // wait would not end.
    worker_->idle.wait(lock, [w = worker_.get()] { return !w->busy && !w->sized && !w->wish; });
}

void PhotoPictures::want(const Wish& wish)
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->wish = wish;
    }
    worker_->wake.notify_one();
}

}  // namespace kvn
