#pragma once
// The file names the Video Tools and Media Converter windows propose.
#include <QString>

namespace kvn {

enum class VideoTask { Index = 0, Sequence = 1, Repair = 2 };

// folder/base + the task's suffix + its extension: "cam1 - Indexed.mov".
QString videoToolsOutputPath(const QString& source, VideoTask task);
// folder/base_%05d.png of an output name.
QString picturePattern(const QString& output);
// folder/base.mov, or folder/base - ProRes.mov when that is the source itself.
// An empty folder means the source's own.
QString proResOutputPath(const QString& source, const QString& folder);

// The jobs' progress values as the Video Tools window's last job reported
// them, on its worker thread (a test hook reads them). Any thread.
void recordJobProgress(double value, bool restart);
QString jobProgressJson();

}  // namespace kvn
