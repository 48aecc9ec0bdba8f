#pragma once
// Settings files: the other settings-file formats modules register, and the
// two JSON file steps the settings pages share (an open dialog that reads
// and parses, a save dialog that writes). GUI thread.
#include "model/json.h"
#include "model/registry.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kvn {

struct Activator;
struct AppSettings;
class Store;

// A settings file of another kind, for Import and Export. Both functions
// report a failure by throwing a std::exception whose text is shown.
struct SettingsFormat {
    QString suffix;  // the file name's ending without the dot, any case
    QString label;   // its file-dialog filter, "Name (*.suffix)"
    std::function<void(const QString& path, AppSettings& into)> importFile;
    std::function<void(const QString& path, const AppSettings& settings)> exportFile;
};

inline std::string registryName(const SettingsFormat& format) { return format.suffix.toStdString(); }

// In registration order, which is the order of the filters and of matching.
class SettingsFormatRegistry : public Registry<SettingsFormat, OnDuplicate::KeepAll> {};
// The process-wide formats, created on first use; empty until a module adds one.
SettingsFormatRegistry& settingsFormats();

// Asks for a JSON file and parses it. Null with `ok` false on Cancel
// (silently) and after the warning "Unable to import file: …".
Json openJsonFile(QWidget* parent, const QString& title, bool& ok);
// Asks for a file name and writes `document` with 2-space indentation: the
// toast "Exported", or the warning "Export failed: …". Cancel does nothing.
void saveJsonFile(QWidget* parent, const QString& title, const QString& proposedName, const Json& document);
// Writes `document` to `path` as saveJsonFile does, without the dialog.
void writeJsonFile(const QString& path, const Json& document);
// Reads and parses `path`; false after the warning "Unable to import file: …".
bool readJsonFile(const QString& path, Json& document);

// The Activators page's files: every stored activator as a JSON array;
// a file's array (or its "activators" member) appended with new ids, then
// the feedback sent again and the count toasted.
void exportActivatorFile(QWidget* parent, const Store& store);
void importActivatorFile(QWidget* parent, Store& store);
// The activators of a file's array (or its "activators" member), each with
// a new id; nothing when there is no such array. Elements without a text
// "event" are left out.
std::optional<std::vector<Activator>> activatorsFromDocument(const Json& document);

}  // namespace kvn
