#pragma once
// The Preset History window: every stored version of every preset, newest
// first, how the selected one differs from the show, Restore (after a
// question, with the show saved as a version first), Save Version Now,
// Open Folder and the automatic versions' settings. One window at a time;
// GUI thread, with every file it reads or writes on a worker.
namespace kvn {
class Store;
}

namespace kvn::workspace {

class PresetHistory;

// Opens the window, or raises the open one.
void openPresetHistory(PresetHistory& history, Store& store);

}  // namespace kvn::workspace
