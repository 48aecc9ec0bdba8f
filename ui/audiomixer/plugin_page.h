#pragma once
// The Plugins page of a strip's Audio Settings window: the strip's plug-in
// chain in processing order, switched, reordered, removed and added through
// `edit`, and the host's list, rescan and editor through
// app/audio_plugin_hooks.h. Each row keeps the id of the chain entry it was
// filled from and acts on that entry only: a row whose entry has gone since
// (a preset, a function) changes nothing and the list refills. GUI thread.
#include <string>

class QListWidget;
class QWidget;

namespace kvn {

class Store;

QWidget* buildPluginsPage(Store& store, const std::string& stripKey);

// Fills the list from the stored chain, keeping the current row (or the last).
void refreshPluginList(QListWidget* list, const Store& store, const std::string& stripKey);
// Exchanges the current row's entry with the one `step` (−1 or +1) rows away.
void movePlugin(QListWidget* list, Store& store, const std::string& stripKey, int step);
// The entry of a row takes the row's check state.
void setPluginEnabled(QListWidget* list, Store& store, const std::string& stripKey, int row);
// Removes the current row's entry.
void removePlugin(QListWidget* list, Store& store, const std::string& stripKey);
// Opens the editor of the current row's entry through the host's hook.
void showPluginEditor(QListWidget* list, const Store& store, const std::string& stripKey);
// The modal "Add Plugin" dialog; OK appends the chosen plug-in, checked, and
// opens its editor.
void addPluginDialog(QListWidget* list, Store& store, const std::string& stripKey);

}  // namespace kvn
