#pragma once
// Clip export: stretches of recorded replay video written into an ordinary
// video file, either the recorded ProRes or Motion JPEG packets copied
// unchanged into a QuickTime file, or decoded and encoded as H.264 into an
// MP4 file with the first encoder of the table that opens. Runs on the
// caller's thread; the recorders keep recording meanwhile (each index step
// and packet read takes the recorder's own lock).
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class CameraRecorder;
class HeldFolder;

enum class ReplayExportMode : int {
    Copy = 0,           // .mov, the recorded packets as they are
    HighQuality = 1,    // .mp4, H.264 at 20 Mbit/s
    MediumQuality = 2,  // .mp4, H.264 at 8 Mbit/s
};

// A further stretch of a job, following the one before it in the file.
struct ReplayExportSegment {
    std::shared_ptr<CameraRecorder> recorder;  // may be null: left out
    double in = 0;                             // ms since the epoch
    double out = 0;
};

struct ReplayExportJob {
    std::shared_ptr<CameraRecorder> recorder;  // the first stretch's camera; may be null
    double in = 0;
    double out = 0;
    QString path;  // "mov" for Copy, "mp4" otherwise: the caller's choice
    // Its folder, held since the file was judged (app/write_judge.h), and
    // its name there; none: the folder of `path` as it leads when the job runs.
    std::shared_ptr<const HeldFolder> folder;
    QString name;
    std::vector<ReplayExportSegment> segments;
    std::vector<double>* times = nullptr;  // when set: the source time of every frame collected
    const std::atomic<bool>* cancel = nullptr;  // when set and raised: the run ends after the frame

    // Writes the file; false with the text in `error` (when given):
    // "No recorded video for <path>", "Unable to read recorded video",
    // "Unable to create <path>", "Export failed: <path>". `progress` (may be
    // empty) sees 0..1, every tenth frame, and 1 at the end.
    bool run(ReplayExportMode mode, const std::function<void(double)>& progress, QString* error) const;
};

// The H.264 encoders tried in order: four hardware ones, then libx264,
// then VA-API. Tests replace the list.
std::vector<std::string>& replayH264Encoders();

// What a batch wrote and what failed, in job order.
struct ReplayExportResults {
    std::vector<std::string> written;  // paths, UTF-8
    std::vector<std::string> errors;
};
// Runs every job as MediumQuality, one after the other (a worker thread's body).
ReplayExportResults exportReplayBatch(const std::vector<ReplayExportJob>& jobs);

}  // namespace kvn
