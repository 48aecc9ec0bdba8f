/*
 * Turns a picked file into stored shortcuts in three stages: the file is chosen on the GUI thread,
 * read and parsed on a worker, then checked and stored back on the GUI thread. The worker half
 * returns a closure holding either the shortcuts read or the failure text, and that closure does
 * the asking and storing. Nothing reaches the store before the last stage, so a failed read or a
 * cancelled question leaves the settings as they were.
 */
#include "ui/settings/shortcut_files.h"

#include "app/shortcut_file_filter.h"
#include "app/shortcut_importers.h"

#include "model/bounded_file.h"
#include "model/control_settings.h"
#include "model/json.h"
#include "model/store.h"
#include "model/stored_actions.h"
#include "model/uuid.h"
#include "ui/settings/file_work.h"
#include "ui/settings/list_pages.h"
#include "ui/windows/message_boxes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kvn {

namespace {

const QString kTitle = QStringLiteral("Kavren");
const char* const kNoShortcuts = "The selected file does not contain shortcuts.";

// Elements that are not objects or lack a text "fn" are passed over without an error, so the
// result can be empty: [{"fn":"Cut"}, {"key":"A"}, 5] gives one shortcut. Only a document of the
// wrong shape throws.
std::vector<Shortcut> shortcutsOf(const Json& document)
{
    const Json* list = &document;
    if (document.is_object()) {
        const auto member = document.find("shortcuts");
        // A missing member becomes null here, so it ends in the same message as a member that is
        // not an array.
        list = member == document.end() ? nullptr : &*member;
    } else if (!document.is_array()) {
        throw std::runtime_error("the file holds neither a list nor an object");
    }
    if (!list || !list->is_array())
        throw std::runtime_error(kNoShortcuts);
    std::vector<Shortcut> out;
    for (const Json& element : *list) {
        if (!element.is_object() || !element.contains("fn") || !element["fn"].is_string())
            continue;
        Shortcut shortcut;
        // Set before from_json, so that it is only the value underneath whatever the element
        // brings.
        shortcut.key = "None";
        from_json(element, shortcut);
        // Assigned after from_json, so an id in the file never survives. Adding the same file
        // twice therefore gives separate entries, which the page needs because it finds its rows
        // by id.
        shortcut.id = makeUuid();
        out.push_back(shortcut);
    }
    return out;
}

void warnUnreadable(const QString& failure)
{
    showWarning(QStringLiteral("Unable to import shortcuts: %1").arg(failure), kTitle);
}

// The question and patch of an import whose file has been read. GUI thread.
void takeShortcuts(const std::vector<Shortcut>& imported, QWidget* parent, Store& store)
{
    if (imported.empty()) {
        showWarning(QString::fromLatin1(kNoShortcuts), kTitle);
        return;
    }
    bool replace = true;
    // With nothing stored there is nothing to ask about, and replace stays true.
    if (!store.settings.shortcuts.empty()) {
        QMessageBox box(QMessageBox::Question, kTitle,
                        QStringLiteral("Replace the existing Shortcuts or add the imported Shortcuts to them?"),
                        QMessageBox::NoButton, parent);
        QPushButton* replaceButton = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        QPushButton* addButton = box.addButton(QStringLiteral("Add"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() != replaceButton && box.clickedButton() != addButton)
            return;
        replace = box.clickedButton() == replaceButton;
    }
    // Copied after the question has closed, because the store can change while the box runs its
    // event loop.
    std::vector<Shortcut> all = replace ? std::vector<Shortcut>() : store.settings.shortcuts;
    all.insert(all.end(), imported.begin(), imported.end());
    // The check covers the combined list: adding 5 to 10 stored ones tests all 15. A refusal
    // returns before the patch, so there is no partial import.
    if (const std::string past = pastKeptShortcuts(all); !past.empty()) {
        showWarning(QString::fromStdString(past), kTitle);
        return;
    }
    store.patchSettings([&](AppSettings& settings) { settings.shortcuts = std::move(all); });
    // The count comes from imported, since all has been moved from by now.
    showToast(QStringLiteral("%1 shortcut(s) imported").arg(imported.size()), kListToastMs);
}

}  // namespace

std::vector<Shortcut> readShortcutFile(const QString& path, const ShortcutImporterRegistry& importers)
{
    if (const ShortcutImporter* importer = shortcutImporterFor(importers, path)) {
        std::vector<Shortcut> shortcuts = importer->import(path, nullptr);
        // Importers hand back shortcuts with ids of their own making or none, so each gets a new
        // one here, as in the JSON branch.
        for (Shortcut& shortcut : shortcuts)
            shortcut.id = makeUuid();
        return shortcuts;
    }
    bool othersFile = false;
    const QByteArray text = readBoundedFile(path, kMaxShortcutFileBytes, &othersFile);
    std::vector<Shortcut> shortcuts = shortcutsOf(parseJson(std::string_view(text.constData(), std::size_t(text.size()))));
    // Another account's file brings that account's shortcuts.
    markStoredActions(shortcuts, fileSetter(Caller{}, othersFile));
    return shortcuts;
}

void importShortcutFile(QWidget* importButton, Store& store)
{
    QWidget* window = importButton->window();
    const QString path = QFileDialog::getOpenFileName(window, QStringLiteral("Import Shortcuts"), QString(),
                                                      shortcutFileFilter(shortcutImporters(), QStringLiteral("Kavren Shortcuts (*.json)")));
    if (path.isEmpty())
        return;
    // The worker sees only copies: the importer claiming the file, or none.
    const ShortcutImporterRegistry claimed = importerForWorker(shortcutImporters(), path);
    // The first closure runs on the worker and must not touch widgets or the store; it only
    // carries window and store along for the step it returns. Exceptions are caught there and
    // become a step too, because the warning box belongs on the GUI thread. The text of e is
    // copied since e ends with its handler.
    readBeside(window, importButton, [path, claimed, window, &store]() -> GuiStep {
        try {
            return [imported = readShortcutFile(path, claimed), window, &store] { takeShortcuts(imported, window, store); };
        } catch (const std::exception& e) {
            return [failure = QString::fromUtf8(e.what())] { warnUnreadable(failure); };
        } catch (...) {
            return [] { warnUnreadable(QStringLiteral("unknown error")); };
        }
    });
}

}  // namespace kvn
