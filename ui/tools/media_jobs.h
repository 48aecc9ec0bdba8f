#pragma once
// Jobs on media files: describe one, copy its streams into a new container
// (optionally repairing its timestamps), write its pictures as PNG files,
// re-encode it as a ProRes MOV. Each runs to the end on the calling thread,
// reads `cancel` once per packet, reports progress 0..1 on that thread and
// returns false with the reason in `error` (when not null). What a job has
// written stays on disk whatever its end. Any thread; several at once.
#include <QString>

#include <atomic>
#include <functional>

namespace kvn {

struct MediaInfo {
    double durationMs = 0;  // 0 when the container gives none
    QString info;           // "h264, 1920x1080, 25.00 fps, aac 48000 Hz"
};

using JobProgress = std::function<void(double)>;

// Never fails: an unreadable file gives 0 and "Unsupported or missing file".
MediaInfo probeMedia(const QString& path);

// MP4/MOV/M4V destinations get their index at the front. `repair` drops
// corrupt packets, makes up missing timestamps, straightens decoding ones
// and reads past damaged data (a long run of read errors ends as at the end).
bool remuxMedia(const QString& source, const QString& destination, bool repair, const std::atomic<bool>& cancel,
                const JobProgress& progress, QString* error);

// Every picture as a PNG: each "%05d" of `pattern` becomes 00001, 00002, ...
bool exportImageSequence(const QString& source, const QString& pattern, const std::atomic<bool>& cancel,
                         const JobProgress& progress, QString* error);

// A MOV of ProRes (`profile`: 0 proxy .. 5 4444 XQ) and 16-bit PCM, at the
// source's guessed frame rate with fresh timestamps.
bool convertToProRes(const QString& source, const QString& destination, int profile,
                     const std::atomic<bool>& cancel, const JobProgress& progress, QString* error);

// Whether two paths name one file, by device and inode; a path that does
// not exist yet is judged by its folder's identity and its file name.
bool sameMediaFile(const QString& a, const QString& b);

}  // namespace kvn
