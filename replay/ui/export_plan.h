#pragma once
// What an export of replay events writes: one file per event and recorded
// angle, or all of them joined into one, and the file names, as pure
// functions over the configuration (tested by tables). The dialog turns a
// plan into clip export jobs.
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct ReplaySource;

// One stretch of recorded video: camera index 0..16 (16: the Clips).
struct ExportStretch {
    int camera = 0;
    double in = 0;  // ms since the epoch
    double out = 0;
};

struct ExportFile {
    QString path;
    std::vector<ExportStretch> stretches;  // in file order
};

struct ExportRequest {
    std::vector<int> ids;  // in export order
    QString folder;
    QString name;
    int quality = 1;  // 0 MOV (the recorded packets), 1 MP4 high, 2 MP4 medium
    bool separate = true;
};

// A text made safe for a file name: ":" becomes "-", each of \ / * ? " < > |
// becomes "_", so a name never leaves its folder.
QString exportSafeName(const QString& text);
// The label of camera index `camera` in a file name: the camera's name
// ("<number> <title>") without its number, else "Camera<number>"; for the
// Clips the clip file's base name with every reserved character as "_".
QString exportCameraLabel(int camera, const std::string& cameraName, const std::string& clipPath);
// "<name> - <id> - <label> - [HH-mm-ss][HH-mm-ss].<ext>", local times.
QString exportFileName(const QString& name, int id, const QString& label, double inMs, double outMs,
                       const QString& extension);

// The files of an export: events that are missing or whose in point is not
// before their out point are left out, and so are angles without a
// recorder. `cameraName` gives the name of camera index 0..15.
std::vector<ExportFile> planReplayExport(const ReplaySource& replay, const ExportRequest& request,
                                         const std::function<bool(int camera)>& recorded,
                                         const std::function<std::string(int camera)>& cameraName);

}  // namespace kvn
