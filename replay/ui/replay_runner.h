#pragma once
// The replay controls' way to run a Replay function: straight to
// ReplayEngine::handle, past the function dispatcher (function-call
// observers do not see it); an error shows as a toast of 2500 ms and goes
// no further. GUI thread only.
#include <QString>
#include <QStringList>

#include <string>

namespace kvn {

class ReplayEngine;

// How long a replay control's error stays on screen.
inline constexpr int kReplayToastMs = 2500;

// With "Value" only when `value` is not empty.
void runReplayFunction(ReplayEngine& replay, const std::string& name, const QString& value = QString());
// Imports the chosen files as clip events ("ReplayImportClip", the paths
// joined by "|"). A file whose name holds "|" would split into paths that
// do not exist: it is refused with a toast naming it, and the rest go on.
void importClipFiles(ReplayEngine& replay, const QStringList& files);

}  // namespace kvn
