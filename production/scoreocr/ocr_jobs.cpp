// One job of one reader on its worker thread: crops, the text cache, the
// parallel reading of the regions on the pool, and the hand-off.
#include "production/scoreocr/ocr_runtime.h"

#include "production/scoreocr/text_prep.h"
#include "sources/video_frame.h"

#include <QMetaObject>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace kvn::ocr {

namespace {

// Reads all regions of one picture and hands the result to the Runtime object's thread. runJob
// crops each region and, for kinds other than Digits, compares a coarse fingerprint and the
// region's settings with the cached entry to decide whether the old reading still holds. What
// remains is read through Runtime::parallelFor, good readings go back to the cache, and the result
// is queued for publishing. The grid here has 32 by 12 cells, 384 in all.
constexpr int kFingerprintColumns = 32;
constexpr int kFingerprintRows = 12;

struct JobItem {
    OcrRegion region;
    QImage crop;
    std::vector<int> fingerprint;
    std::string textKey;  // empty for Digits regions
    std::string signature;
    bool needsRead = true;
    RegionReading reading;
    double age = 0;
};

// A still picture: no cell off by 20 or more and a mean difference under 2.
bool samePicture(const std::vector<int>& a, const std::vector<int>& b)
{
    // An empty fingerprint never matches, not even another empty one.
    if (a.empty() || a.size() != b.size())
        return false;
    long total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - b[i]);
        if (d > 19)
            return false;
        total += d;
    }
    // For 384 cells the sum must stay under 768: 40 cells off by 19 give 760 and still pass, 41
    // give 779 and do not.
    return total < long(2 * a.size());
}

}  // namespace

// Holds the settings a cached reading depends on, so editing one of them makes the entry miss. The
// region's id is not in it, being part of the cache key.
std::string regionSignature(const OcrRegion& r)
{
    return Json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}, {"k", r.kind}, {"c", r.channel},
                {"p", r.polarity}, {"t", r.threshold}, {"d", r.digits}, {"s", r.skew}, {"j", r.joinGaps},
                {"l", r.language}}
        .dump();
}

// Averages one channel over each grid cell. A null crop gives all zeros, so two null crops compare
// as the same picture.
std::vector<int> cropFingerprint(const QImage& crop, std::string_view channel)
{
    std::vector<int> cells(kFingerprintColumns * kFingerprintRows, 0);
    if (crop.isNull() || crop.width() < 1 || crop.height() < 1)
        return cells;
    // The loop below takes each pixel as one 32-bit word, so other formats are converted first.
    const QImage rgb = crop.format() == QImage::Format_RGB32 || crop.format() == QImage::Format_ARGB32
                           ? crop
                           : crop.convertToFormat(QImage::Format_RGB32);
    std::vector<long> sums(cells.size(), 0);
    std::vector<long> counts(cells.size(), 0);
    const int W = rgb.width();
    const int H = rgb.height();
    for (int y = 0; y < H; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        const int row = kFingerprintRows * y / H;
        for (int x = 0; x < W; ++x) {
            // In a 100 by 100 crop, pixel (99, 50) falls in row 6 and column 31, cell 223.
            // Multiplying before dividing keeps the last column at 31.
            const std::size_t cell = std::size_t(row * kFingerprintColumns + kFingerprintColumns * x / W);
            sums[cell] += channelValue(line[x], channel);
            ++counts[cell];
        }
    }
    // A crop narrower than 32 or lower than 12 pixels leaves cells without a pixel; they stay 0
    // and avoid a division by zero.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = counts[i] ? int(sums[i] / counts[i]) : 0;
    return cells;
}

// Runs body(0) to body(count - 1) on pool threads and the calling thread together, in no fixed
// order, so calls of `body` must not write to the same data. Once stopping_ is set no further
// index is taken, and some may never run.
void Runtime::parallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    struct Shared {
        std::atomic<int> next{0};
        int remaining = 0;
        std::mutex mutex;
        std::condition_variable done;
    };
    auto shared = std::make_shared<Shared>();
    // The caller takes a share too: 5 items on a pool of 3 make 3 tasks plus this thread.
    const int tasks = std::min(count - 1, int(pool_.size()));
    // Set before the first post, since a task may finish and count down while others are still
    // being posted.
    shared->remaining = tasks;
    auto loop = [this, count, &body](Shared& state) {
        while (!stopping_) {
            // The atomic counter gives out each index once, so a quick thread simply takes more of
            // them.
            const int k = state.next.fetch_add(1);
            if (k >= count)
                break;
            body(k);
        }
    };
    for (int i = 0; i < tasks; ++i) {
        // The body lives on the caller's stack, which waits for every task
        // that was posted before it returns.
        const bool posted = pool_[std::size_t(i)]->post([shared, loop] {
            loop(*shared);
            std::lock_guard lock(shared->mutex);
            if (--shared->remaining == 0)
                shared->done.notify_all();
        });
        if (!posted) {
            // A refused task will never count itself down, so it is taken off here or the wait
            // below would go on for it.
            std::lock_guard lock(shared->mutex);
            --shared->remaining;
        }
    }
    loop(*shared);
    std::unique_lock lock(shared->mutex);
    // Only finishing tasks signal `done`, so the wait wakes every 50 ms to notice poolStopped_ as
    // well.
    while (shared->remaining > 0 && !poolStopped_)
        shared->done.wait_for(lock, std::chrono::milliseconds(50));
}

void runJob(Runtime& runtime, const ReadJob& job)
{
    const double t0 = readClockMs();
    const int width = job.frame ? job.frame->width : job.picture.width();
    const int height = job.frame ? job.frame->height : job.picture.height();

    std::vector<JobItem> items;
    std::vector<std::size_t> stale;
    for (const OcrRegion& region : job.regions) {
        JobItem item;
        item.region = region;
        const QRect rect = regionRect(region, width, height);
        if (!rect.isEmpty())
            item.crop = job.frame ? job.frame->toImage(rect, 1) : job.picture.copy(rect);
        if (region.kind != "Digits") {
            item.textKey = job.readerId + "/" + region.id;
            item.signature = regionSignature(region);
            item.fingerprint = cropFingerprint(item.crop, region.channel);
            // A fresh job skips the lookup but still stores its readings further down.
            const std::optional<TextCacheEntry> entry = job.fresh ? std::nullopt : runtime.cached(item.textKey);
            if (entry && entry->signature == item.signature && samePicture(entry->fingerprint, item.fingerprint)) {
                item.needsRead = false;
                item.reading = entry->reading;
                item.reading.reused = true;
                item.reading.readAt = t0;
                // Reuse does not renew storedAt, so the age keeps growing until the region is
                // really read.
                item.age = t0 - entry->storedAt;
                if (item.age >= job.textRefreshMs)
                    stale.push_back(items.size());
            }
        }
        items.push_back(std::move(item));
    }
    // The oldest stale readings are read again, a few per job.
    std::stable_sort(stale.begin(), stale.end(), [&](std::size_t a, std::size_t b) { return items[a].age > items[b].age; });
    // With a pool of 3, at most 4 stale regions are read again, about one per thread. The others
    // keep their cached reading and, being older by the next job, move up in the order.
    for (std::size_t i = 0; i < stale.size() && int(i) < runtime.poolSize() + 1; ++i)
        items[stale[i]].needsRead = true;

    std::vector<std::size_t> toRead;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].needsRead)
            toRead.push_back(i);
    // `items` no longer grows at this point, so the references hold, and each k writes to its own
    // item.
    runtime.parallelFor(int(toRead.size()), [&](int k) {
        JobItem& item = items[toRead[std::size_t(k)]];
        item.reading = readRegion(item.crop, item.region);
    });

    auto result = std::make_shared<JobResult>();
    for (const std::size_t i : toRead) {
        const JobItem& item = items[i];
        // A failed reading is not stored, which leaves the earlier entry in place. This has to
        // come before the loop below moves the readings out.
        if (!item.textKey.empty() && item.reading.error.empty())
            runtime.storeCached(item.textKey, {item.signature, item.fingerprint, item.reading, t0});
    }
    for (JobItem& item : items)
        result->results[item.region.id] = std::move(item.reading);
    // Counts stale regions read again, but not reused readings.
    result->readCount = int(toRead.size());
    if (job.preview) {
        if (job.frame)
            result->preview = job.frame->toImage(QRect(), std::max(1, width / 1280));
        else
            result->preview = job.picture.width() <= 1600 ? job.picture
                                                          : job.picture.scaledToWidth(1280, Qt::SmoothTransformation);
    }
    result->lastMs = readClockMs() - t0;
    // Queued, so publish runs in the thread the Runtime object belongs to and not on this worker.
    // The shared pointer keeps the result alive until then.
    QMetaObject::invokeMethod(
        &runtime, [&runtime, id = job.readerId, result, publish = job.publish] { runtime.publish(id, *result, publish); },
        Qt::QueuedConnection);
}

}  // namespace kvn::ocr
