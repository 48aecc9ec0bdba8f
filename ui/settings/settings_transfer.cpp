// The footer's Import, Export and Default: whole settings files in and out
// of the edited copy, read and written on a worker. Secrets leave in the sealed form settings.json keeps
// them in, and come in opened (one that does not open reads as empty). The
// call service's identity (web callId and callToken) is never taken from a
// file or the defaults: the service owns it.
#include "model/default_settings.h"
#include "model/folders.h"
#include "model/settings_file.h"
#include "model/settings_judge.h"
#include "model/store.h"
#include "model/stored_actions.h"
#include "ui/kit/save_dialog.h"
#include "ui/settings/file_work.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_import.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"
#include "ui/windows/message_boxes.h"

#include <QFileDialog>
#include <QPushButton>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn {

namespace {

const QString kBoxTitle = QStringLiteral("Kavren");
const QString kJsonFilter = QStringLiteral("JSON (*.json)");
const QString kImported = QStringLiteral("Settings imported. Click OK to apply.");
// Long enough to read the list of settings that were left as they are; the plain message shows for
// 2500 ms.
constexpr int kLeftToastMs = 15000;

std::string userDocuments() { return documentsFolder().toStdString(); }

// The settings as OK would store them now.
AppSettings asOkWouldStore(const AppSettings& stored, const AppSettings& opened, const AppSettings& edited)
{
    // Starts from the stored settings, so that what the window does not edit keeps its present
    // value, and lays the window's changes on top. Nothing is written to the store here.
    AppSettings out = stored;
    applyWindowChanges(out, opened, edited);
    return out;
}

// `to`'s window sections from `from`, brought to shape, keeping `to`'s call identity.
void takeSections(AppSettings& to, const AppSettings& from)
{
    // Saved before the copy, because the web section of `from` brings its own callId and callToken
    // along.
    const std::string callId = to.web.callId;
    const std::string callToken = to.web.callToken;
    copyWindowSections(to, from);
    to.web.callId = callId;
    to.web.callToken = callToken;
    // Comes last, so that values from a file or the defaults are brought to shape before a page
    // shows them.
    normaliseSettings(to, userDocuments());
}

// The format whose suffix ends the path, in any case: with a suffix "abc", both "show.abc" and
// "show.ABC" match. Null means that the file is to be treated as JSON.
const SettingsFormat* formatForPath(const QString& path)
{
    for (const SettingsFormat& format : settingsFormats())
        if (path.endsWith(QLatin1Char('.') + format.suffix, Qt::CaseInsensitive))
            return &format;
    return nullptr;
}

// Runs a format's step: empty when it succeeded, else the text of what it threw.
QString failureOf(const std::function<void()>& step)
{
    // The steps run on a worker, so what they throw is turned into text here and shown later by
    // the GUI step.
    try {
        step();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// The ending of the chosen path decides how it is read, not the filter picked in the dialog: a
// file with no known suffix goes to importJson.
void SettingsWindow::doImport()
{
    QString filters = kJsonFilter;
    for (const SettingsFormat& format : settingsFormats())
        filters += QStringLiteral(";;") + format.label;
    filters += QStringLiteral(";;All Files (*)");
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Settings"), QString(), filters);
    if (path.isEmpty())
        return;
    if (const SettingsFormat* format = formatForPath(path))
        importSettingsFormat(path, *format);
    else
        importJson(path);
}

void SettingsWindow::importSettingsFormat(const QString& path, const SettingsFormat& format)
{
    // The import object is made here, before the work starts; its `read` then runs on the worker
    // and its `apply` back in the GUI step.
    SettingsFileImport import = format.importFile ? format.importFile() : SettingsFileImport{};
    // Based on the present store and not on edited_ alone, because takeImported writes whole
    // sections such as streaming and ext back to the store. What the file does not set must
    // therefore hold its current value.
    AppSettings working = asOkWouldStore(store_.settings, opened_, edited_);
    // The worker gets its own copy of the settings and touches no member of the window. The step
    // it returns does all the work on the window and the store, so a failed read changes neither.
    readBeside(this, importButton_, [this, path, import, working]() mutable -> GuiStep {
        // Must be taken before the read alters `working`: keepIn compares with and restores from
        // these values when the file is another account's.
        const GuardedSettings before(working);
        bool othersFile = false;
        const QString failure = failureOf([&] {
            if (import.read)
                othersFile = import.read(path, working);
        });
        if (!failure.isEmpty())
            return [failure] { showWarning(QStringLiteral("Unable to import file: %1").arg(failure), kBoxTitle); };
        std::vector<std::string> left = othersFile ? before.keepIn(working) : std::vector<std::string>();
        // `apply` runs after takeImported, so it finds the imported settings already in the store.
        return [this, working = std::move(working), left = std::move(left), apply = std::move(import.apply)] {
            takeImported(working, left);
            if (apply)
                apply();
        };
    });
}

// Splits an import in two. The window's sections go into edited_ and wait for OK, while the
// sections the window does not edit go to the store at once, so Cancel does not take them back.
void SettingsWindow::takeImported(const AppSettings& working, const std::vector<std::string>& left)
{
    takeSections(edited_, working);
    store_.patchSettings([&](AppSettings& stored) {
        stored.shortcuts = working.shortcuts;
        stored.activators = working.activators;
        stored.scripts = working.scripts;
        stored.streaming = working.streaming;
        stored.multiCorder = working.multiCorder;
        stored.ext = working.ext;
    });
    refreshAll();
    tellImported(left);
}

// Works like importSettingsFormat, but starts from edited_, so settings that the file leaves out
// keep the operator's unsaved edits.
void SettingsWindow::importJson(const QString& path)
{
    readBeside(this, importButton_, [this, path, working = edited_]() mutable -> GuiStep {
        Json document;
        bool othersFile = false;
        QString failure = readJsonFile(path, document, &othersFile);
        if (!failure.isEmpty())
            return [failure] { showWarning(QStringLiteral("Unable to import file: ") + failure, kBoxTitle); };
        // Has to come before the std::move of `working` two lines below, which leaves nothing to
        // remember.
        const GuardedSettings before(working);
        std::optional<SettingsImport> taken;
        failure = failureOf([&] { taken = readSettingsImport(document, std::move(working)); });
        // Checked before `taken`, which is also empty when the reader threw; the other order would
        // drop the error without a word.
        if (!failure.isEmpty())
            return [failure] { showWarning(QStringLiteral("Unable to import file: ") + failure, kBoxTitle); };
        if (!taken)
            return {};  // an array or a plain value: nothing to take, nothing to say
        std::vector<std::string> left = othersFile ? before.keepIn(taken->working) : std::vector<std::string>();
        // Another account's shortcuts and scripts run as that account's.
        const Caller reader = fileSetter(Caller{}, othersFile);
        // `lists` names the lists the file brought. Only those are marked, since a list it lacks
        // is still the one already in the settings.
        const auto& lists = taken->lists;
        if (std::find(lists.begin(), lists.end(), "shortcuts") != lists.end())
            markStoredActions(taken->working.shortcuts, reader);
        if (std::find(lists.begin(), lists.end(), "scripts") != lists.end())
            markStoredActions(taken->working.scripts, reader);
        return [this, taken = std::move(*taken), left = std::move(left)] {
            takeJsonImport(taken.working, taken.lists, left);
        };
    });
}

// Another account's file brings none of the settings that decide who may
// call or where files go: the window says which it left.
void SettingsWindow::tellImported(const std::vector<std::string>& left)
{
    if (left.empty())
        return showToast(kImported, 2500);
    showToast(kImported + QStringLiteral(" The file is another account's: ") +
                  QString::fromStdString(leftAsTheyAre(left)) + QLatin1Char('.'),
              kLeftToastMs);
}

// Stores only the lists named in `lists`. The others in `working` come from edited_, a copy made
// when the window opened, and would overwrite newer shortcuts, activators or scripts.
void SettingsWindow::takeJsonImport(const AppSettings& working, const std::vector<std::string>& lists,
                                    const std::vector<std::string>& left)
{
    takeSections(edited_, working);
    const auto has = [&lists](const char* key) { return std::find(lists.begin(), lists.end(), key) != lists.end(); };
    if (!lists.empty())
        store_.patchSettings([&](AppSettings& stored) {
            if (has("shortcuts"))
                stored.shortcuts = working.shortcuts;
            if (has("activators"))
                stored.activators = working.activators;
            if (has("scripts"))
                stored.scripts = working.scripts;
        });
    refreshAll();
    tellImported(left);
}

// Exports the settings with the window's unsaved edits, without storing them. JSON gets the sealed
// document; another format gets the settings themselves through its exportFile function.
void SettingsWindow::doExport()
{
    const AppSettings out = asOkWouldStore(store_.settings, opened_, edited_);
    QString sealError;
    std::optional<Json> document = sealedSettingsDocument(out, &sealError);
    // When sealing fails the export stops before a file name is asked for, so no file is written.
    if (!document) {
        showWarning(QStringLiteral("Export failed: ") + sealError, kBoxTitle);
        return;
    }
    document->erase("window");
    const QString title = QStringLiteral("Export Settings");
    const QString proposed = QStringLiteral("Kavren Settings.json");
    if (settingsFormats().size() == 0) {
        saveJsonFile(this, title, proposed, std::move(*document));
        return;
    }
    QString filters = kJsonFilter;
    for (const SettingsFormat& format : settingsFormats())
        filters += QStringLiteral(";;") + format.label;
    // Goes in as the filter shown first and comes back as the one the operator picked; the loop
    // below compares it with each format's label.
    QString selected = kJsonFilter;
    QString path = askSaveFileName(this, title, proposed, filters, &selected);
    if (path.isEmpty())
        return;
    // The first format that matches by picked filter or by typed ending wins, so typing a format's
    // suffix is enough even with the JSON filter selected.
    for (const SettingsFormat& format : settingsFormats()) {
        const QString ending = QLatin1Char('.') + format.suffix;
        if (format.label != selected && !path.endsWith(ending, Qt::CaseInsensitive))
            continue;
        // The filter was picked but the name lacks its suffix. A ".json" ending is replaced, five
        // characters with the dot: for a suffix "abc", "show.json" becomes "show.abc", and plain
        // "show" does too.
        if (!path.endsWith(ending, Qt::CaseInsensitive)) {
            if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
                path.chop(5);
            path += ending;
        }
        SettingsFileExport write = format.exportFile ? format.exportFile() : SettingsFileExport{};
        // Captures copies only, so the worker depends neither on the window nor on later edits.
        writeBeside([path, out, write]() -> GuiStep {
            const QString failure = failureOf([&] {
                if (write)
                    write(path, out);
            });
            return [failure] {
                if (!failure.isEmpty())
                    showWarning(QStringLiteral("Export failed: %1").arg(failure), kBoxTitle);
                else
                    showToast(QStringLiteral("Exported"), 2500);
            };
        });
        return;
    }
    // No format matched, so the file is written as JSON under the name given.
    writeJsonFile(path, std::move(*document));
}

// Puts the defaults into the edited copy alone: they are stored by OK and dropped by Cancel.
// takeSections keeps the call identity and leaves the sections outside the window untouched.
void SettingsWindow::resetTabs()
{
    if (!confirmQuestion(QStringLiteral("Reset the settings of these tabs to their default values?\n\nShortcuts, "
                                        "Activators, Scripts, Streaming, MultiCorder and module settings are kept."),
                         kBoxTitle))
        return;
    takeSections(edited_, defaultSettings(userDocuments()));
    refreshAll();
}

}  // namespace kvn
