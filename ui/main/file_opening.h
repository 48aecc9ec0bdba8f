#pragma once
// Files handed to the program from outside (command line, a second start,
// the desktop's file-open events, drops, scripts) end here: presets open
// through the preset commands, media files become new inputs through the
// named function "AddInput", anything else gets a toast. GUI thread only.
#include <QStringList>

#include <string>

class QFileInfo;

namespace kvn {

class Engine;

// Opens every path into `engine`'s show; the number opened (presets
// scheduled plus inputs added).
int openFiles(Engine& engine, const QStringList& paths);
// The input type of a file ("Video", "AudioFile", "Image", "Title",
// "PowerPoint"; "Photos" for a folder), or empty when it is not supported.
std::string inputTypeForFile(const QFileInfo& file);
// Whether `path` names a preset: ".kavr", ".kavrz" or a registered format's
// suffix, ignoring case.
bool isPresetFile(const QString& path);
// Opens the desktop's file-open events into `engine`'s show; once, at start-up.
void installFileOpenFilter(Engine& engine);

}  // namespace kvn
