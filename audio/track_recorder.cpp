/*
 * Records each enabled track of a take into its own WAV file. start() opens every file and tap
 * before it launches the writer thread, which then moves samples from the tap rings to the files
 * until stop() asks it to end. The file list has no lock: it is filled before the thread exists
 * and touched again only after the join. Only the path list, which other threads may ask for, is
 * guarded by the mutex.
 */
#include "audio/track_recorder.h"

#include "audio/audio_tap.h"
#include "audio/recorder_tracks.h"
#include "audio/virtual_cables.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "platform/held_folder.h"
#include "platform/thread_qos.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <set>

namespace kvn {

namespace {

constexpr std::uint64_t kChunkFrames = 4800;  // 100 ms
constexpr auto kPass = std::chrono::milliseconds(20);
// A killed take's header claims all but what came since its last refresh.
constexpr auto kHeaderRefresh = std::chrono::milliseconds(500);

double epochMs()
{
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

// A name no other file of this take uses and nothing in the folder holds,
// so a take never overwrites a file: "<stem>.wav", then "<stem> (2).wav", ….
std::string freeName(const HeldFolder& folder, const std::string& stem, std::set<std::string>& taken)
{
    for (int n = 1;; ++n) {
        const std::string name = stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".wav";
        if (!taken.contains(name) && !folder.taken(QString::fromStdString(name))) {
            taken.insert(name);
            return name;
        }
    }
}

// The folder as its path leads now, made where it is missing.
HeldFolderPtr heldNow(const std::string& folder)
{
    // An empty rest means the wanted folder itself was opened; otherwise the remaining path is
    // made below the nearest one. A null result travels back to start(), which throws.
    const HeldFolder::Nearest nearest = HeldFolder::openNearest(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
    if (!nearest.folder || nearest.rest.isEmpty())
        return nearest.folder;
    return nearest.folder->folder(nearest.rest, true);
}

// Releases what a failed start had opened: empty files stay, taps go.
void abandon(AudioTapHost& taps, std::vector<TrackFile>& files)
{
    for (TrackFile& file : files) {
        file.writer->close();
        taps.removeTap(file.tap);
    }
    files.clear();
}

}  // namespace

// Destroying a std::thread that is still joinable terminates the process, so the take has to end
// first.
TrackRecorder::~TrackRecorder() { stop(); }

void TrackRecorder::start(AudioTapHost* taps, const AppSettings& settings, HeldFolderPtr held)
{
    if (recording_.load())
        return;
    // The path is needed even when a held folder is passed: files are opened through the held
    // folder, but the listed paths and the error texts are built from this string.
    const std::string folder = recordingFolder(settings);
    if (!held)
        held = folder.empty() ? nullptr : heldNow(folder);
    if (!held)
        throw ApiError("Unable to create the folder " + folder);
    // The time is read once, so all files of a take share one stamp.
    const QDateTime at = now ? now() : QDateTime::currentDateTime();
    const std::string stamp = at.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")).toStdString();

    std::vector<TrackFile> files;
    std::vector<std::string> paths;
    std::set<std::string> taken;
    int position = 0;
    for (const Track& track : loadTracks(settings)) {
        // Counted before the skip, so a track's number follows its place in the list: with the
        // first track disabled, the second is still 2.
        ++position;
        if (!track.enabled || (track.source == "Inputs" && track.inputs.empty()))
            continue;
        // Tested only at a track that would be recorded, so a setup without such tracks reports
        // that instead. Nothing has been opened yet when this throws, and abandon() below can rely
        // on a non-null host.
        if (!taps)
            throw ApiError("The audio engine is not running");
        const std::string name = freeName(*held, stamp + " - " + trackFileName(track, position), taken);
        const std::string path = folder + "/" + name;
        auto writer = std::make_unique<WavWriter>();
        if (!writer->open(*held, name, path)) {
            abandon(*taps, files);
            throw ApiError("Unable to write " + path);
        }
        std::shared_ptr<AudioTap> tap = taps->addTap(trackTapSource(track), 2);
        tap->ring.discardWaiting();  // the file begins now
        files.push_back({std::move(tap), std::move(writer)});
        paths.push_back(path);
    }
    if (files.empty())
        throw ApiError("No track to record: tick inputs for a track (Audio Recorder)");

    {
        // Replaced only once the whole start has succeeded; after a failed one the previous take's
        // paths remain.
        std::lock_guard lock(mutex_);
        filePaths_ = std::move(paths);
    }
    // The thread reads files_ and stopRequest_ without further handshake, so both must be set
    // before it is created. A stop request left from the last take would end the loop at once.
    files_ = std::move(files);
    taps_ = taps;
    longestPassNs_.store(0, std::memory_order_relaxed);
    stopRequest_.store(false);
    recording_.store(true);
    startTime_.store(epochMs());
    writer_ = std::thread([this] { run(); });
}

void TrackRecorder::stop()
{
    if (!recording_.load())
        return;
    stopRequest_.store(true);
    // After the join this thread is the rings' only reader, so the last drain cannot compete with
    // run().
    if (writer_.joinable())
        writer_.join();
    for (TrackFile& file : files_) {
        // Picks up what arrived since the writer's last pass. The tap goes only after its ring is
        // emptied and the file closed.
        drainTap(*file.tap, *file.writer);
        file.writer->close();
        taps_->removeTap(file.tap);
    }
    files_.clear();
    taps_ = nullptr;
    // Cleared last, so recording() stays true until every file is closed.
    recording_.store(false);
}

std::vector<std::string> TrackRecorder::filePaths() const
{
    std::lock_guard lock(mutex_);
    return filePaths_;
}

void TrackRecorder::run()
{
    setThreadQos(ThreadWorker);
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the refresh interval unaffected by changes to the system time.
    auto lastRefresh = Clock::now();
    while (!stopRequest_.load()) {
        std::this_thread::sleep_for(kPass);
        const auto begin = Clock::now();
        for (TrackFile& file : files_)
            drainTap(*file.tap, *file.writer);
        if (Clock::now() - lastRefresh > kHeaderRefresh) {
            for (TrackFile& file : files_)
                file.writer->writeHeader();
            lastRefresh = Clock::now();
        }
        // The time covers draining and header writing but not the sleep. Only this thread updates
        // the maximum during a take, so a plain load and store suffice.
        const std::int64_t pass = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
        if (pass > longestPassNs_.load(std::memory_order_relaxed))
            longestPassNs_.store(pass, std::memory_order_relaxed);
    }
}

void drainTap(AudioTap& tap, WavWriter& writer)
{
    // Two floats per frame, matching the two channels start() requests for each tap. The loop ends
    // when a read returns 0 frames.
    float chunk[kChunkFrames * 2];
    while (const std::uint64_t n = tap.ring.read(chunk, kChunkFrames))
        writer.write(chunk, n);
}

TrackRecorder& trackRecorder()
{
    static TrackRecorder recorder;
    return recorder;
}

}  // namespace kvn
