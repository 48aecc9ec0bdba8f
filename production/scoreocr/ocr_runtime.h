#pragma once
// The run time of Scoreboard OCR: every 40 ms on the GUI thread it picks the
// readers that are due, takes each one's picture and posts a job to the
// reader's own worker thread; the job reads the regions (several at once on
// a small pool) and hands its result back to the GUI thread through a
// queued call, where it is published. It keeps per reader what the window
// and the status show.
//
// Threads: everything here is GUI thread except `runJob`, `parallelFor`
// and the text cache (worker and pool threads). One mutex per worker queue,
// one per parallel read, one for the text cache; none is held with another.
// All threads stop and are joined on the application's about-to-quit.
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/region_reading.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvn {
class Engine;
struct VideoFrame;
}

namespace kvn::ocr {

struct ReadJob;

// What is shown of one reader.
struct ReaderView {
    QImage frozen;   // while not null every job reads it instead of the input
    QImage display;  // the last whole picture, downscaled, for the window
    std::map<std::string, RegionReading> results;  // by region id
    double readsPerSecond = 0;
    double lastMs = 0;
    int lastRecognised = 0;
    int lastRegions = 0;
    std::string status;  // why the last start found no picture
    bool boardShown = true;
    std::string closedGate;
    std::uint64_t freezeAsks = 0;  // a freeze's picture is taken only if no later ask came
};

// Scheduling and publishing memory of one reader.
struct ReaderRun {
    struct Candidate {
        std::string text;
        int count = 0;
    };
    struct Reading {
        std::string text;
        double time = 0;
    };
    bool busy = false;
    double lastStart = -1e9;
    double lastPreview = -1e9;
    std::deque<double> finishTimes;  // at most 10
    std::map<std::string, Candidate> candidates;
    std::map<std::string, double> firstSeen;
    std::set<std::string> acceptedRegions;
    std::map<std::string, int> trends;
    std::map<std::string, Reading> lastReadings;
    std::map<std::string, std::string> gateTexts;
    std::string lastPublished;
    double lastClockMs = -1;
    double lastClockChange = -1e9;
    bool clockCountsDown = true;
    double lastShotMs = -1;
    std::vector<std::function<void()>> callbacks;
    bool pending = false;
    std::string pendingRegion;
    std::vector<std::function<void()>> pendingCallbacks;
};

struct JobResult {
    std::map<std::string, RegionReading> results;
    QImage preview;
    double lastMs = 0;
    int readCount = 0;
};

// A thread running its tasks in arrival order; after stop() posts are
// dropped and queued tasks never run.
class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    bool post(std::function<void()> task);  // false when stopping
    void stop();                            // joins unless called on the thread itself

private:
    void loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

// A text reading kept while its region's picture and settings stay.
struct TextCacheEntry {
    std::string signature;
    std::vector<int> fingerprint;
    RegionReading reading;
    double storedAt = 0;
};

class Runtime : public QObject {
public:
    Runtime();
    ~Runtime() override;

    // The 40 ms timer, the pool (hardware threads / 4, 1 to 3, unless
    // `poolThreads` is given, for benchmarks) and the shutdown on quit.
    // `engine` gives the inputs' pictures (may be null in tests: only
    // frozen pictures are read then).
    void startUp(Engine* engine, int poolThreads = 0);
    void tick();
    void start(const OcrReader& reader, const std::string& regionId, bool publish, bool preview, bool fresh);
    // The rest of start once the job has its picture.
    void launch(const OcrReader& reader, const std::string& regionId, bool publish, bool preview, bool fresh,
                double now, ReadJob job);
    void finishJob(const std::string& readerId);
    void startPending(const std::string& readerId);
    void publish(const std::string& readerId, const JobResult& result, bool publish);
    void shutdown();

    // Worker threads: runs body(0 .. count-1), handing indices out one at a
    // time to this thread and up to the pool's size of pool threads.
    void parallelFor(int count, const std::function<void(int)>& body);
    int poolSize() const { return int(pool_.size()); }

    std::map<std::string, ReaderView> views;
    std::map<std::string, ReaderRun> runs;
    std::map<std::string, int> viewers;

    // The text cache (any thread).
    std::optional<TextCacheEntry> cached(const std::string& key);
    void storeCached(const std::string& key, TextCacheEntry entry);

    Engine* engine() const { return engine_; }
    bool stopping() const { return stopping_.load(); }
    // Posts a job to the reader's own worker, made on its first job.
    void postJob(const std::string& readerId, std::function<void()> task);

private:
    Engine* engine_ = nullptr;
    std::map<std::string, std::unique_ptr<WorkerThread>> readerWorkers_;
    std::vector<std::unique_ptr<WorkerThread>> pool_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> poolStopped_{false};
    std::mutex cacheMutex_;
    std::map<std::string, TextCacheEntry> textCache_;  // under cacheMutex_
    QTimer timer_;
    double lastTableRefresh_ = -1e9;
    bool shutDown_ = false;
};

// The process's run time, made on first use.
Runtime& runtime();

// One read of one reader, copied into the task that runs it.
struct ReadJob {
    std::string readerId;
    std::shared_ptr<const VideoFrame> frame;  // may be empty
    QImage picture;                           // used when there is no frame
    std::vector<OcrRegion> regions;
    bool publish = false;
    bool preview = false;
    bool fresh = false;
    double textRefreshMs = 1000;
};
// The reader's worker thread: reads the job's regions and queues the result
// to Runtime::publish.
void runJob(Runtime& runtime, const ReadJob& job);

// The settings a text reading depends on, as compact JSON; and a 32 x 12
// grid of channel means of a crop (384 zeros for an empty crop).
std::string regionSignature(const OcrRegion& region);
std::vector<int> cropFingerprint(const QImage& crop, std::string_view channel);

// GUI thread.
void requestRead(const std::string& readerId, const std::string& regionId, std::function<void()> done);
void setRunning(const std::string& readerId, bool running);
// Freezes on the input's picture (from the render thread, a little later,
// for a drawn input) or unfreezes.
void setFrozen(const std::string& readerId, bool on);
const QImage* frozenPicture(const std::string& readerId);
bool isFrozen(const std::string& readerId);
void watchReader(const std::string& readerId, bool on);
// The slant of the region's digits in the reader's picture, to `done` (at
// once, or on the GUI thread once the render thread read a drawn input's
// picture; nothing runs once `context` is gone); 0 without the region.
void estimateSkewLater(const std::string& readerId, const std::string& regionId, QObject* context,
                       std::function<void(double)> done);
// removeReader's step here: the reader's view and run state go; a job
// that is out keeps only what answers its callers.
void forgetReader(const std::string& readerId);
// The input's source's latest frame when it is in host memory; else null.
QImage hostInputPicture(const std::string& inputKey);
// The compositor's read-back of the input's view as RGB32, handed to `done`
// on the GUI thread once the render thread read it (null when there is
// none); nothing runs once `context` is gone.
void readInputPictureLater(const std::string& inputKey, QObject* context, std::function<void(const QImage&)> done);

// Publishing helpers (ocr_publish.cpp).
double parseClockMs(std::string_view text);
int timeTrend(std::string_view oldText, std::string_view newText, double elapsedMs);
std::vector<std::string> columnNames(const OcrReader& reader);
void ensureTable(const OcrReader& reader);
void publishValues(const OcrReader& reader);
// The Scoreboard input the reader's values go to: its `scoreboard` when that
// is a Scoreboard input, else the first one; empty when there is none.
std::string linkedScoreboard(const OcrReader& reader);
// The changed regions' fields into the linked Scoreboard (ocr_scoreboard.cpp).
void applyFields(const OcrReader& reader, const std::vector<const OcrRegion*>& changed);
// A "Clock" region's accepted value: the Scoreboard's game clock follows it.
void applyClock(const OcrReader& reader, const OcrRegion& region, const std::string& value, double now);

}  // namespace kvn::ocr
