#pragma once
// Source pickers at the top of the card menu of Desktop, NDI and OMT inputs
// (module "sourcemenu"): a submenu of the screens and windows to capture, or
// of the network sources found, gathered when it first opens; choosing a row
// rebuilds the input in place with the new source. GUI thread.
#include <QString>
#include <functional>
#include <string>

class QAction;
class QMenu;

namespace kvn {

class Engine;

// A checkable row: "&" shown literally, labels over 70 characters cut to 67
// and "…" (the tooltip keeps the whole label).
QAction* addSourceRow(QMenu* menu, const QString& label, bool checked, std::function<void()> action);

// Rebuilds the input as a Desktop input of `targetId`, even when it already
// captures it.
void applyDesktopTarget(Engine& engine, const std::string& key, const std::string& targetId,
                        const std::string& targetLabel);
// Rebuilds the input with the network source `name`, unless it has it already.
void applyNetworkSource(Engine& engine, const std::string& key, const std::string& name, const std::string& type);

}  // namespace kvn
