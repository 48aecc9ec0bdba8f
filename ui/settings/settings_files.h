#pragma once
// Settings files: the other settings-file formats modules register, and the
// two JSON file steps the settings pages share (an open dialog, then the read
// and parse on a worker; a save dialog, then the write on a worker). GUI
// thread, but for the two functions marked "any thread".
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

// A settings file of another kind, for Import and Export. Each function
// runs on the GUI thread and takes what it needs of the show; the step it
// returns runs on a worker and reports a failure by throwing a
// std::exception whose text is shown.
struct SettingsFileImport {
    // Worker: fills `into`, a copy of the settings as OK would store them;
    // true when the file is another account's (model/bounded_file.h,
    // othersFile), whose settings the window takes as from elsewhere.
    std::function<bool(const QString& path, AppSettings& into)> read;
    // GUI thread, after a read that succeeded has been taken in (may be empty).
    std::function<void()> apply;
};
using SettingsFileExport = std::function<void(const QString& path, const AppSettings& settings)>;
struct SettingsFormat {
    QString suffix;  // the file name's ending without the dot, any case
    QString label;   // its file-dialog filter, "Name (*.suffix)"
    std::function<SettingsFileImport()> importFile;
    std::function<SettingsFileExport()> exportFile;
};

inline std::string registryName(const SettingsFormat& format) { return format.suffix.toStdString(); }

// In registration order, which is the order of the filters and of matching.
class SettingsFormatRegistry : public Registry<SettingsFormat, OnDuplicate::KeepAll> {};
// The process-wide formats, created on first use; empty until a module adds one.
SettingsFormatRegistry& settingsFormats();

// Asks for a JSON file, then reads and parses it on a worker, where `take`
// turns the document into the step that runs on the GUI thread (readBeside
// of ui/settings/file_work.h: `button` is disabled meanwhile, the dialog's
// parent is its window). Nothing on Cancel; the warning "Unable to import
// file: …" instead when the file cannot be read or parsed.
void openJsonFile(QWidget* button, const QString& title, std::function<std::function<void()>(const Json&)> take);
// Asks for a file name, then writes `document` with 2-space indentation on a
// worker: the toast "Exported", or the warning "Export failed: …". Cancel
// does nothing.
void saveJsonFile(QWidget* parent, const QString& title, const QString& proposedName, Json document);
// Writes `document` to `path` as saveJsonFile does, without the dialog.
void writeJsonFile(const QString& path, Json document);
// Any thread: writes `document` to `path`, readable by this user alone;
// empty, or the text of the failure.
QString writeJsonText(const QString& path, const Json& document);
// Any thread: reads and parses `path`; empty, or the text of the failure.
// `othersFile` as model/bounded_file.h gives it.
QString readJsonFile(const QString& path, Json& document, bool* othersFile = nullptr);

// The Activators page's files: every stored activator as a JSON array;
// a file's array (or its "activators" member) appended with new ids, then
// the feedback sent again and the count toasted.
// `importButton` is the page's Import (see openJsonFile).
void exportActivatorFile(QWidget* parent, const Store& store);
// What it takes of a file: activatorsFromDocument (settings_import.h).
void importActivatorFile(QWidget* importButton, Store& store);

}  // namespace kvn
