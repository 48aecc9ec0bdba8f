/*
 * Keeps each session's entry in one of two lists and moves it along: create puts it in the running
 * list, stop moves it to the finishing list, and finish joins its threads and hands it back for a
 * last report. A session that ends by itself goes from running straight to finish. Session
 * callbacks carry only the entry's id and are queued to the GUI object, so the lists are changed
 * on one thread and need no lock. An audio tap is added in create and removed once, by whichever
 * step ends the session's use of it.
 */
#include "outputs/output_sessions.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "model/api_error.h"
#include "outputs/capture_path.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/sink.h"
#include "outputs/file_names.h"
#include "outputs/take_losses.h"
#include "platform/held_folder.h"
#include "render/compositor.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstdio>

namespace kvn {

namespace {

// An empty path and a file that doesn't exist both count as 0 bytes, so a session whose file was
// never opened can still be listed and reported.
std::int64_t fileSize(const std::string& path)
{
    if (path.empty())
        return 0;
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() ? info.size() : 0;
}

}  // namespace

OutputSessions::OutputSessions(CapturePath& pictures, AudioTapHost* taps, QObject& gui, Reports reports)
    : pictures_(pictures), taps_(taps), gui_(gui), reports_(std::move(reports))
{
}

std::shared_ptr<OutputEntry> OutputSessions::create(OutputKind kind, int index, const std::string& name,
                                                    const enc::VideoSpec& video, const enc::AudioSpec& audio,
                                                    const std::string& audioSource, const ViewKind& view,
                                                    const std::vector<enc::SinkSpec>& sinks,
                                                    std::shared_ptr<enc::SharedTake> take)
{
    auto entry = std::make_shared<OutputEntry>();
    ++counter_;
    // The counter goes up for every attempt and is never reset, so a new session of the same kind
    // and index gets another id while the old one is still finishing, as record-0-1 and then
    // record-0-2. A late report thus can't reach the wrong entry.
    entry->id = outputKindName(kind) + "-" + std::to_string(index) + "-" + std::to_string(counter_);
    entry->kind = kind;
    entry->index = index;
    entry->name = name;
    entry->startMs = enc::epochMs();
    // Without sound, a source name or a tap host the tap stays null, and the session is built with
    // that null tap.
    if (audio.enabled && !audioSource.empty() && taps_)
        entry->tap = taps_->addTap(audioSource, audio.channels);
    try {
        const bool globalHeader = enc::wantsGlobalHeader(sinks);
        enc::VideoSpec videoCopy = video;
        const CaptureFormat format = video.captureFormat();
        // GPU frames need all three: a picture path that has GPU surfaces, a capture format the
        // compositor has a code for, and a video spec that wants them. The same answer goes to the
        // session and to the picture request below, so both sides expect the same kind of frame.
        videoCopy.gpuFrames =
            pictures_.gpuSurfaces() && Compositor::captureFourcc(format) != 0 && video.wantsGpuFrames();
        entry->session = std::make_shared<enc::Session>(name, videoCopy, audio, entry->tap, globalHeader);
        for (const enc::SinkSpec& config : sinks) {
            const int sink = entry->session->addSink(config);
            // The first sink that has a folder gives the entry its folder; later sinks don't
            // replace it.
            if (!entry->folder)
                entry->folder = config.folder;
            if (sinksByDestination(kind))
                entry->streamSinks[config.tag] = sink;
        }
        // The callbacks hold the id, not the entry: the entry owns the session and the session its
        // callbacks, so a shared pointer here would keep all of them alive for good.
        const std::string id = entry->id;
        entry->session->setStatusCallback([this, id](const std::string& message, bool error, int tag) {
            QMetaObject::invokeMethod(
                &gui_, [this, id, message, error, tag] { reports_.status(id, message, error, tag); },
                Qt::QueuedConnection);
        });
        entry->session->setFinishedCallback([this, id] {
            QMetaObject::invokeMethod(&gui_, [this, id] { reports_.finished(id); }, Qt::QueuedConnection);
        });
        // Callbacks and sinks are in place before the start, so no early report is lost, and
        // pictures are requested only once the session runs. A capture side below 1 falls back to
        // the encoded one: capture width 0 with width 1280 asks for 1280.
        entry->session->start(std::move(take));
        if (video.enabled)
            entry->picture = pictures_.request(
                entry->session, view, video.captureWidth >= 1 ? video.captureWidth : video.width,
                video.captureHeight >= 1 ? video.captureHeight : video.height, format, videoCopy.gpuFrames);
    } catch (...) {
        // The entry is not listed: nothing else would ever remove its tap.
        if (entry->tap && taps_)
            taps_->removeTap(entry->tap);
        // The caller gets the original exception. Neither list has changed by now, and no change
        // was announced.
        throw;
    }
    // Reports sent during the start wait in the GUI thread's event queue, so they find the entry
    // listed here.
    running_.push_back(entry);
    announce();
    return entry;
}

// An entry that isn't in the running list is left alone, so a second stop changes nothing. The
// entry goes to the finishing list before its session is asked to stop, which keeps it findable by
// id and its file name reserved until finish.
void OutputSessions::stop(const std::shared_ptr<OutputEntry>& entry)
{
    const auto at = std::find(running_.begin(), running_.end(), entry);
    if (at == running_.end())
        return;
    running_.erase(at);
    entry->stopMs = enc::epochMs();
    finishing_.push_back(entry);
    if (entry->tap && taps_)
        taps_->removeTap(entry->tap);
    if (entry->session)
        entry->session->stop();
    announce();
}

// The join blocks the GUI thread until the session's threads are done. An entry still in the
// running list ended without stop, so its tap is removed here; for a finishing one stop has
// already done that.
std::shared_ptr<OutputEntry> OutputSessions::finish(const std::string& id)
{
    const auto findIn = [&id](std::vector<std::shared_ptr<OutputEntry>>& list) {
        return std::find_if(list.begin(), list.end(), [&id](const auto& entry) { return entry->id == id; });
    };
    std::shared_ptr<OutputEntry> entry;
    bool selfEnded = false;
    if (auto at = findIn(finishing_); at != finishing_.end()) {
        entry = *at;
    } else if (auto there = findIn(running_); there != running_.end()) {
        entry = *there;
        selfEnded = true;
    }
    // A repeated call for the same id ends here, as when a queued finished report arrives after
    // the caller has already finished that session directly.
    if (!entry)
        return nullptr;
    if (entry->session)
        entry->session->join();
    if (selfEnded && entry->tap && taps_)
        taps_->removeTap(entry->tap);
    // The local pointer keeps the entry alive after both lists drop it. No change is announced
    // here; that is left to the caller.
    std::erase(finishing_, entry);
    std::erase(running_, entry);
    return entry;
}

void OutputSessions::touch() { announce(); }

void OutputSessions::announce() const
{
    if (reports_.changed)
        reports_.changed();
}

std::shared_ptr<OutputEntry> OutputSessions::find(const std::string& id) const
{
    for (const auto* list : {&running_, &finishing_})
        for (const std::shared_ptr<OutputEntry>& entry : *list)
            if (entry->id == id)
                return entry;
    return nullptr;
}

bool OutputSessions::isRunning(const OutputEntry& entry) const
{
    return std::any_of(running_.begin(), running_.end(), [&entry](const auto& other) { return other.get() == &entry; });
}

bool OutputSessions::has(OutputKind kind, int index) const
{
    return std::any_of(running_.begin(), running_.end(), [&](const std::shared_ptr<OutputEntry>& entry) {
        return entry->kind == kind && (index < 0 || entry->index == index);
    });
}

std::vector<std::shared_ptr<OutputEntry>> OutputSessions::ofKind(OutputKind kind) const
{
    std::vector<std::shared_ptr<OutputEntry>> found;
    for (const std::shared_ptr<OutputEntry>& entry : running_)
        if (entry->kind == kind)
            found.push_back(entry);
    return found;
}

double OutputSessions::earliestStart(OutputKind kind) const
{
    // Zero doubles as "none found yet", which works because start times are milliseconds since the
    // epoch and so never 0. Starts of 5000 and 3000 give 3000.
    double earliest = 0;
    for (const std::shared_ptr<OutputEntry>& entry : running_)
        if (entry->kind == kind && (earliest == 0 || entry->startMs < earliest))
            earliest = entry->startMs;
    return earliest;
}

std::string OutputSessions::captureOf(const OutputEntry& entry) const
{
    return pictures_.captureOf(entry.picture.get());
}

std::string OutputSessions::freeName(const HeldFolder& folder, const std::string& shownFolder,
                                     const std::string& name) const
{
    // A name is taken if the folder holds it or if a running or finishing entry has the same
    // joined path. That second test compares text, so the shown folder must be spelled as it was
    // when the entries' files were named.
    const auto taken = [&](const std::string& candidate) {
        if (folder.taken(QString::fromStdString(candidate)))
            return true;
        const std::string path = joinPath(shownFolder, candidate);
        const auto uses = [&path](const std::shared_ptr<OutputEntry>& entry) { return entry->file == path; };
        return std::any_of(running_.begin(), running_.end(), uses)
               || std::any_of(finishing_.begin(), finishing_.end(), uses);
    };
    if (auto free = freePath(name, taken))
        return *free;
    throw ApiError("No free file name for " + joinPath(shownFolder, name) + ": every numbered name up to 999 is taken");
}

std::vector<OutputSessionInfo> OutputSessions::infos() const
{
    std::vector<OutputSessionInfo> infos;
    for (const std::shared_ptr<OutputEntry>& entry : running_) {
        OutputSessionInfo info;
        info.id = entry->id;
        info.kind = entry->kind;
        info.name = entry->name;
        info.source = entry->source;
        info.audio = entry->audio;
        info.resolution = entry->resolution;
        info.codec = entry->codec;
        info.target = entry->target;
        info.file = entry->file;
        info.inputKey = entry->inputKey;
        info.index = entry->index;
        info.startMs = entry->startMs;
        // The map is ordered by destination, which makes this list ascending without a sort.
        for (const auto& [stream, sink] : entry->streamSinks)
            info.streams.push_back(stream);
        if (entry->session)
            info.stats = entry->session->stats();
        info.fileBytes = fileSize(entry->file);
        infos.push_back(std::move(info));
    }
    return infos;
}

std::string finishedReport(const OutputEntry& entry, const enc::SessionStats& stats)
{
    // Start to stop, as long as its files are: not the time its encoder
    // took to empty its queue after the stop.
    const std::string ran = formatHms((entry.stopMs > 0 ? entry.stopMs : enc::epochMs()) - entry.startMs);
    // A failed session gets this shorter line. Without a file there is nothing kept to measure, so
    // only the reason and the time are given.
    if (!entry.failure.empty()) {
        if (entry.file.empty())
            return entry.name + " error: " + entry.failure + " (after " + ran + ")";
        char kept[64];
        std::snprintf(kept, sizeof kept, "%.2f MB kept", double(fileSize(entry.file)) / 1048576.0);
        return entry.name + " error: " + entry.failure + " (" + ran + " recorded, " + kept + ")";
    }
    // What the file holds, as a reader counts it: the pictures written, and
    // of the take's frames without a picture of their own those written
    // again and those left out (the file's gaps).
    const FrameTally tally = sessionTally(stats);
    // A session without a file names its target instead, and the size is then left out. A file's
    // line may read: Recording finished: a.mp4 (00:01:00, 1800 frames, 3 dropped: 2 repeated and 1
    // left out, 12.50 MB). The split after the colon appears only when something was dropped.
    std::string line = entry.name + " finished: " + (entry.file.empty() ? entry.target : entry.file) + " ("
                       + ran + ", " + std::to_string(tally.written())
                       + " frames, " + std::to_string(tally.dropped) + " dropped";
    if (tally.dropped > 0)
        line += ": " + std::to_string(tally.repeated) + " repeated and " + std::to_string(tally.leftOut()) + " left out";
    if (!entry.file.empty()) {
        char size[64];
        std::snprintf(size, sizeof size, ", %.2f MB", double(fileSize(entry.file)) / 1048576.0);
        line += size;
    }
    if (!stats.encoder.empty())
        line += ", " + stats.encoder;
    return line + ")";
}

std::string formatHms(double ms)
{
    // Anything under a second, negative values included, becomes 0, and fractions are cut off:
    // 3725900 ms is 3725 s, printed as 01:02:05. Hours aren't wrapped at a day, so 100 hours print
    // as 100:00:00.
    long long seconds = ms >= 1000 ? static_cast<long long>(ms / 1000) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return text;
}

}  // namespace kvn
