// The run time's scheduling: the tick, starting a job on a reader's picture,
// the ends of jobs with their read-now requests, the reader operations, and
// the worker threads with their shutdown.
#include "production/scoreocr/ocr_runtime.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "platform/cpu_set.h"
#include "production/scoreocr/text_prep.h"
#include "production/scoreocr/text_recognition.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "sources/video_frame.h"

#include <QCoreApplication>

#include <algorithm>

namespace kvn::ocr {

namespace {

// Texts of the reader's status, by what the start found.
const char* const kNoInputChosen = "Choose the input that shows the scoreboard";
const char* const kInputRemoved = "The input was removed: choose another one";
const char* const kNoPictureYet = "The input has no picture yet";
const char* const kUnreadable = "The input's picture cannot be read";

// Least time between two previews of one reader; launch drops those asked for sooner. With starts
// 200 ms apart, those at 0 and 400 give a preview and the one at 200 does not.
constexpr double kPreviewEveryMs = 240;
constexpr double kWatchedEveryMs = 500;
constexpr double kTableCheckEveryMs = 500;

// Gives a copy of the reader as stored now. Callbacks that run later look it up by id again, since
// it may have been changed or removed in between.
std::optional<OcrReader> findReader(const std::string& id)
{
    for (OcrReader& reader : loadReaders())
        if (reader.id == id)
            return std::move(reader);
    return std::nullopt;
}

// Pixels are read directly only if the first plane is set and the frame has no CUDA context; other
// frames go through readInputPictureLater.
bool hostPicture(const VideoFrame& frame)
{
    return frame.planes[0] != nullptr && frame.cudaContext == nullptr;
}

// Up to 1600 pixels wide the image is passed on as it is; one of 1920 x 1080 becomes 1280 x 720.
QImage displayCopy(const QImage& picture)
{
    return picture.width() <= 1600 ? picture : picture.scaledToWidth(1280, Qt::SmoothTransformation);
}

}  // namespace

// ---- Worker threads

WorkerThread::WorkerThread() : thread_([this] { loop(); }) {}

WorkerThread::~WorkerThread()
{
    stop();
}

// Tasks run one at a time in the order posted. After stop() a task is refused with false and never
// runs.
bool WorkerThread::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

// Drops the queued tasks and waits for the running one, so it can take as long as that task. A
// second call finds nothing to join, and a call from the worker's own thread skips the join, since
// a thread cannot wait for itself.
void WorkerThread::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void WorkerThread::loop()
{
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so tasks can be posted meanwhile, even by the task itself.
        task();
    }
}

// ---- The run time

Runtime::Runtime() = default;

Runtime::~Runtime()
{
    shutdown();
}

Runtime& runtime()
{
    static Runtime* made = new Runtime;  // lives until the process ends
    return *made;
}

void Runtime::startUp(Engine* engine, int poolThreads)
{
    engine_ = engine;
    // Scheduled reads start only on a tick, so their interval is in effect rounded up to the next
    // 40 ms: 12 reads per second ask for 83 ms and start about every 120.
    timer_.setInterval(40);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
    // A quarter of the usable threads, held between 1 and 3: 2 usable give 1, 8 give 2, 16 give 3.
    const int threads =
        poolThreads > 0 ? poolThreads : std::clamp(usableThreads() / 4, 1, 3);
    for (int i = 0; i < threads; ++i)
        pool_.push_back(std::make_unique<WorkerThread>());
    // The instance from runtime() is never deleted, so its destructor does not run; this signal is
    // what stops the threads.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
}

void Runtime::tick()
{
    const double now = readClockMs();
    const std::vector<OcrReader> readers = loadReaders();
    if (now - lastTableRefresh_ >= kTableCheckEveryMs) {
        lastTableRefresh_ = now;
        for (const OcrReader& reader : readers)
            ensureTable(reader);
    }
    for (const OcrReader& reader : readers) {
        const bool watched = viewers[reader.id] > 0;
        if (!reader.running && !watched)
            continue;
        ReaderRun& run = runs[reader.id];
        // A reader whose job is still out is passed over, so slow reads lower the rate instead of
        // queueing up.
        if (run.busy)
            continue;
        // The clamp keeps the interval between about 33 and 5000 ms, and a stored rate of 0 from
        // dividing by zero; rate 5 gives 200 ms.
        const double interval = reader.running ? 1000.0 / std::clamp(reader.rate, 0.2, 30.0) : kWatchedEveryMs;
        if (now - run.lastStart >= interval)
            start(reader, {}, reader.running, watched, false);
    }
}

// Finds the picture for a read and passes it to launch: the frozen picture, else a frame in host
// memory, else one read back later from the input's view. Without an input it ends in finishJob,
// so waiting callbacks are answered before it returns.
void Runtime::start(const OcrReader& reader, const std::string& regionId, bool publish, bool preview, bool fresh)
{
    ReaderView& view = views[reader.id];
    ReaderRun& run = runs[reader.id];
    const double now = readClockMs();
    // Set before anything can fail, so a reader without a picture is tried again after its
    // interval and not on every tick.
    run.lastStart = now;

    ReadJob job;
    job.readerId = reader.id;
    job.picture = view.frozen;
    if (job.picture.isNull()) {
        const InputState* input = reader.input.empty() ? nullptr : Store::instance().inputByKey(reader.input);
        if (!input) {
            view.status = reader.input.empty() ? kNoInputChosen : kInputRemoved;
            finishJob(reader.id);
            return;
        }
        Source* source = engine_ ? engine_->sources().sourceFor(input->key) : nullptr;
        FramePtr frame = source && source->feed ? source->feed->latestFrame() : FramePtr();
        if (frame && hostPicture(*frame)) {
            job.frame = std::move(frame);
        } else {
            // Inputs the compositor draws (titles, colours) and frames that
            // are not in host memory are read back from the input's view,
            // by the render thread; the read goes on when it is here.
            run.busy = true;
            const std::string id = reader.id;
            const std::string status = frame ? kUnreadable : kNoPictureYet;
            readInputPictureLater(input->key, this, [=, this, job = std::move(job)](const QImage& picture) mutable {
                // Cleared before finishJob because startPending refuses while it is set; launch
                // sets it again.
                runs[id].busy = false;
                const std::optional<OcrReader> current = findReader(id);
                if (!current || picture.isNull()) {
                    if (current)
                        views[id].status = status;
                    finishJob(id);
                    return;
                }
                job.picture = picture;
                launch(*current, regionId, publish, preview, fresh, now, std::move(job));
            });
            return;
        }
    }
    launch(reader, regionId, publish, preview, fresh, now, std::move(job));
}

void Runtime::launch(const OcrReader& reader, const std::string& regionId, bool publish, bool preview, bool fresh,
                     double now, ReadJob job)
{
    ReaderView& view = views[reader.id];
    ReaderRun& run = runs[reader.id];
    view.status.clear();

    const bool hasGate = std::any_of(reader.regions.begin(), reader.regions.end(),
                                     [](const OcrRegion& region) { return region.gate; });
    // While the board is hidden, scheduled reads cover only the gates, until publish finds them
    // open. Reads asked for through requestRead are fresh and leave no wanted region out.
    const bool gatesOnly = !view.boardShown && regionId.empty() && !fresh && hasGate;
    for (const OcrRegion& region : reader.regions) {
        if (!regionId.empty() && region.id != regionId)
            continue;
        if (gatesOnly && !region.gate)
            continue;
        job.regions.push_back(region);
    }
    if (preview && now - run.lastPreview < kPreviewEveryMs)
        preview = false;
    if (preview)
        run.lastPreview = now;
    run.busy = true;
    job.publish = publish;
    job.preview = preview;
    job.fresh = fresh;
    job.textRefreshMs = std::max(reader.textEveryMs, 250.0);
    // The job has its own copy of the regions, so later edits of the reader do not reach a read
    // that is under way.
    postJob(reader.id, [this, job = std::move(job)] { runJob(*this, job); });
}

// Each reader has a thread of its own, made with its first job, so its jobs run in order and a
// slow reader does not hold up the others.
void Runtime::postJob(const std::string& readerId, std::function<void()> task)
{
    std::unique_ptr<WorkerThread>& worker = readerWorkers_[readerId];
    if (!worker)
        worker = std::make_unique<WorkerThread>();
    worker->post(std::move(task));
}

void Runtime::finishJob(const std::string& readerId)
{
    ReaderRun& run = runs[readerId];
    std::vector<std::function<void()>> callbacks = std::move(run.callbacks);
    run.callbacks.clear();
    for (const std::function<void()>& callback : callbacks)
        if (callback)
            callback();
    // Goes through the event loop because a start that fails at once ends here again, and a chain
    // of such reads would nest deeper each time. The run is looked up afresh, as a callback may
    // have removed the reader.
    if (runs[readerId].pending)
        QTimer::singleShot(0, this, [this, readerId] { startPending(readerId); });
}

void Runtime::startPending(const std::string& readerId)
{
    ReaderRun& run = runs[readerId];
    if (!run.pending || run.busy)
        return;
    // The request is taken off before start, which can fail at once and come back through
    // finishJob; left set, it would be started over and over.
    run.pending = false;
    run.callbacks = std::move(run.pendingCallbacks);
    run.pendingCallbacks.clear();
    const std::string region = run.pendingRegion;
    if (const std::optional<OcrReader> reader = findReader(readerId))
        start(*reader, region, reader->running, viewers[readerId] > 0, true);
    else
        finishJob(readerId);
}

void Runtime::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    timer_.stop();
    stopping_ = true;
    for (const std::unique_ptr<WorkerThread>& worker : pool_)
        worker->stop();
    // Set only after the pool threads are joined, so it also says that no pool task is running any
    // more.
    poolStopped_ = true;
    for (auto& [id, worker] : readerWorkers_)
        worker->stop();
    awaitTextRecognitionProbe(std::chrono::seconds(2));
}

// Returns a copy made under the lock, so it stays valid when another thread replaces the entry.
std::optional<TextCacheEntry> Runtime::cached(const std::string& key)
{
    std::lock_guard lock(cacheMutex_);
    const auto found = textCache_.find(key);
    if (found == textCache_.end())
        return std::nullopt;
    return found->second;
}

void Runtime::storeCached(const std::string& key, TextCacheEntry entry)
{
    std::lock_guard lock(cacheMutex_);
    textCache_[key] = std::move(entry);
}

// ---- Reader operations

void requestRead(const std::string& readerId, const std::string& regionId, std::function<void()> done)
{
    const std::optional<OcrReader> reader = findReader(readerId);
    if (!reader) {
        // An unknown reader is answered too; here, as for a reader without an input, done runs
        // before requestRead returns.
        if (done)
            done();
        return;
    }
    Runtime& rt = runtime();
    ReaderRun& run = rt.runs[readerId];
    if (run.busy) {
        // Requests during a job merge into one read after it. Region "a" and then "b" widen to the
        // empty id, which means all regions, and a further "a" leaves it so.
        run.pendingRegion = run.pending && run.pendingRegion != regionId ? std::string() : regionId;
        run.pending = true;
        if (done)
            run.pendingCallbacks.push_back(std::move(done));
        return;
    }
    if (done)
        run.callbacks.push_back(std::move(done));
    rt.start(*reader, regionId, reader->running, rt.viewers[readerId] > 0, true);
}

// What earlier reads had established is forgotten, so the first value accepted after a start is
// passed on even if it equals the old one. busy, callbacks and pending requests stay, because a
// job that is out must still end normally.
void setRunning(const std::string& readerId, bool running)
{
    updateReader(readerId, [running](OcrReader& reader) { reader.running = running; }, true);
    ReaderRun& run = runtime().runs[readerId];
    run.candidates.clear();
    run.firstSeen.clear();
    run.acceptedRegions.clear();
    run.trends.clear();
    run.lastReadings.clear();
    run.lastPublished.clear();
    run.lastClockMs = -1;
    run.lastShotMs = -1;
}

// Each call raises freezeAsks, and a picture is used only if its number is still the latest: after
// on as ask 1 and off as ask 2, the picture of ask 1 is dropped. Until a picture arrives, reads go
// on with the live input.
void setFrozen(const std::string& readerId, bool on)
{
    ReaderView& view = runtime().views[readerId];
    const std::uint64_t asked = ++view.freezeAsks;
    view.frozen = QImage();
    const std::optional<OcrReader> reader = on ? findReader(readerId) : std::nullopt;
    if (!reader)
        return;
    const auto freezeOn = [readerId, asked](const QImage& picture) {
        Runtime& rt = runtime();
        const auto found = rt.views.find(readerId);
        if (found == rt.views.end() || found->second.freezeAsks != asked)
            return;  // unfrozen, asked again or gone meanwhile
        found->second.frozen = picture;
        if (!picture.isNull())
            found->second.display = displayCopy(picture);
    };
    if (const QImage host = hostInputPicture(reader->input); !host.isNull())
        return freezeOn(host);
    readInputPictureLater(reader->input, &runtime(), freezeOn);
}

// Null when the reader has no view; a null image behind the pointer means not frozen. The pointer
// is good only until forgetReader erases the view.
const QImage* frozenPicture(const std::string& readerId)
{
    Runtime& rt = runtime();
    const auto found = rt.views.find(readerId);
    return found == rt.views.end() ? nullptr : &found->second.frozen;
}

bool isFrozen(const std::string& readerId)
{
    const QImage* frozen = frozenPicture(readerId);
    return frozen && !frozen->isNull();
}

void forgetReader(const std::string& readerId)
{
    Runtime& rt = runtime();
    rt.views.erase(readerId);
    const auto run = rt.runs.find(readerId);
    if (run == rt.runs.end())
        return;
    if (!run->second.busy) {
        rt.runs.erase(run);
        return;
    }
    // A job is out: whoever waits on it (or on the read pending behind it)
    // is still answered when it ends.
    ReaderRun kept;
    // Stays set until the job out there ends and clears it; the reader's acceptance history is not
    // carried over.
    kept.busy = true;
    kept.callbacks = std::move(run->second.callbacks);
    kept.pending = run->second.pending;
    kept.pendingRegion = run->second.pendingRegion;
    kept.pendingCallbacks = std::move(run->second.pendingCallbacks);
    run->second = std::move(kept);
}

void watchReader(const std::string& readerId, bool on)
{
    int& count = runtime().viewers[readerId];
    // Counts watchers, so a reader watched twice needs two calls with false; an extra one stays at
    // 0.
    count = std::max(0, count + (on ? 1 : -1));
}

void estimateSkewLater(const std::string& readerId, const std::string& regionId, QObject* context,
                       std::function<void(double)> done)
{
    // The region as it stands when the picture is here.
    const auto skewIn = [readerId, regionId, done = std::move(done)](const QImage& picture) {
        const std::optional<OcrReader> reader = findReader(readerId);
        const auto region = reader ? std::find_if(reader->regions.begin(), reader->regions.end(),
                                                  [&](const OcrRegion& r) { return r.id == regionId; })
                                   : std::vector<OcrRegion>::const_iterator();
        // The reader is tested first, because without one the iterator belongs to no list and must
        // not be compared.
        if (!reader || region == reader->regions.end())
            return done(0);
        const QImage crop =
            picture.isNull() ? QImage() : picture.copy(regionRect(*region, picture.width(), picture.height()));
        // The region's own skew is not passed in, so the estimate does not depend on the value set
        // so far.
        const DigitParams params{0, region->invert, region->threshold, 0.0, -1};
        done(estimateSkew(channelPlane(crop, region->channel), params));
    };
    const std::optional<OcrReader> reader = findReader(readerId);
    const QImage* frozen = frozenPicture(readerId);
    // The frozen picture comes first, as in start, so the estimate uses what the reader reads.
    // With it or a host frame done runs before this function returns, otherwise once the picture
    // arrives.
    if (!reader || (frozen && !frozen->isNull()))
        return skewIn(frozen ? *frozen : QImage());
    if (const QImage host = hostInputPicture(reader->input); !host.isNull())
        return skewIn(host);
    readInputPictureLater(reader->input, context, skewIn);
}

// Gives a null image when the input, engine, source, feed or frame is missing or the frame is not
// in host memory; setFrozen and estimateSkewLater then turn to readInputPictureLater.
QImage hostInputPicture(const std::string& inputKey)
{
    const InputState* input = inputKey.empty() ? nullptr : Store::instance().inputByKey(inputKey);
    Engine* engine = runtime().engine();
    Source* source = input && engine ? engine->sources().sourceFor(input->key) : nullptr;
    const FramePtr frame = source && source->feed ? source->feed->latestFrame() : FramePtr();
    return frame && hostPicture(*frame) ? frame->toImage(QRect(), 1) : QImage();
}

void readInputPictureLater(const std::string& inputKey, QObject* context, std::function<void(const QImage&)> done)
{
    Engine* engine = runtime().engine();
    Compositor* compositor =
        engine && Store::instance().inputByKey(inputKey) ? engine->devices().compositor() : nullptr;
    if (compositor)
        engine->devices().makeGpuCurrent();  // for a read here, without a render thread
    readPictureLater(compositor, ViewKind{ViewKind::Input, inputKey}, QSize(), context,
                     [done = std::move(done)](const QImage& picture) {
                         // Callers get one pixel format whatever was drawn; a null image is passed
                         // through so that they can see the failure.
                         done(picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32));
                     });
}

}  // namespace kvn::ocr
