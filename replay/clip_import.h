#pragma once
// Clip import: a media file decoded with FFmpeg into the Clips recorders
// (camera index 16), its pictures scaled and letterboxed to the session's
// picture size, its sound resampled to 48 kHz stereo, on the replay's
// wall-clock time axis from a given start. The engine's import queue
// (import_queue.cpp) runs one file at a time on its import thread.
//
// Files are opened for reading local files only: FFmpeg's protocols are
// limited to "file", and formats that pull in other files by reference
// (playlists, concatenation lists, manifests) are refused, so a file
// arriving from outside cannot bring other local files or the network into
// a clip.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class AudioRecorder;
class CameraRecorder;
class HeldFolder;

// One file waiting for the import thread.
struct ImportJob {
    std::string path;
    // With a folder (a render's, held since it was judged) `path` is a name
    // opened beneath it, no link followed.
    std::shared_ptr<const HeldFolder> folder;
    std::shared_ptr<CameraRecorder> camera;  // the Clips recorders
    std::shared_ptr<AudioRecorder> audio;    // may be null: no sound
    int width = 1920;
    int height = 1080;
    int eventId = 0;     // 0: a user import; else a fly-through render's event
    int generation = 0;  // the render's, with the event id
};

struct ImportResult {
    double start = 0;  // ms since the epoch
    double end = 0;
    std::string error;  // empty on success
};

// The size imported pictures take: "%dx%d" (1920 x 1080 when it does not
// parse), rounded down to even, width 16..7680, height 16..4320.
struct ImportSize {
    int width = 1920;
    int height = 1080;
    bool operator==(const ImportSize&) const = default;
};
ImportSize replayImportSize(const std::string& size);

// Where a picture of `width` x `height` with the sample aspect ratio
// `sarNum`:`sarDen` lands inside `target`: fitted, even, centred.
struct ImportPlacement {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool operator==(const ImportPlacement&) const = default;
};
ImportPlacement replayImportPlacement(int width, int height, int sarNum, int sarDen, ImportSize target);

// The paths of a "ReplayImportClip" Value: split at "|", each piece without
// spaces and double quotes at its ends, empty pieces dropped.
std::vector<std::string> replayImportPaths(const std::string& value);

// Import thread: decodes `path` (with `folder`, the name beneath it) into
// the recorders from `startMs` on; checks `cancel` between packets; reports
// progress 0..1.
ImportResult importClipFile(const std::string& path, CameraRecorder& camera, AudioRecorder* audio, int width,
                            int height, double startMs, const std::atomic<bool>& cancel,
                            const std::function<void(double)>& progress, const HeldFolder* folder = nullptr);

}  // namespace kvn
