#pragma once
// The Title Designer window: one per process, drawing title files.
#include <QString>

class QWidget;

namespace kvn {

class Engine;

// Shows the one designer window, creating it over the file at `path` (an
// empty path: the starter title); an existing window is raised and the
// path ignored. Never null. GUI thread.
QWidget* openTitleDesigner(Engine& engine, const QString& path);

}  // namespace kvn
