#pragma once
// Shortcut files of the Shortcuts page: the importers modules register for
// other vendors' files, the open dialog's filter built from them, and the
// reading, question and patch of an import. GUI thread.
#include "model/registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kvn {

struct Shortcut;
class Store;

// One kind of file another program writes. `read` throws a
// std::exception whose text is shown; it may fill in a template name.
struct ShortcutImporter {
    QString title;           // the registry name
    QStringList extensions;  // without the dot, matched in any case
    QString filter;          // "Name (*.ext …)"
    std::function<std::vector<Shortcut>(const QString& path, QString* name)> read;
};

inline std::string registryName(const ShortcutImporter& importer)
{
    return importer.title.toStdString();
}

class ShortcutImporterRegistry : public Registry<ShortcutImporter, OnDuplicate::KeepAll> {};
// The process-wide importers, in registration order; filled at module init.
ShortcutImporterRegistry& shortcutImporters();

// "All Shortcut Files (*.json *.<ext> …);;<base>;;<each importer's
// filter>;;All Files (*)".
QString shortcutFileFilter(const QString& base);

// Files larger than this are refused before anything is read.
constexpr qint64 kMaxShortcutFileBytes = 16 * 1024 * 1024;

// The shortcuts of a file: through the importer that claims its extension,
// else as JSON (an array, or an object's "shortcuts" array); elements with
// a text "fn" only, over a default key "None", each with a new id. Throws
// std::runtime_error with the text to show.
std::vector<Shortcut> readShortcutFile(const QString& path);

// The Shortcuts page's Import: the file asked for, read, and after the
// Replace or Add question stored in one patch, with a toast of the count.
void importShortcutFile(QWidget* parent, Store& store);

}  // namespace kvn
