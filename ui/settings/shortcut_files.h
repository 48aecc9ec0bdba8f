#pragma once
// Shortcut files of the Shortcuts page: the reading (through the importers
// of app/shortcut_importers.h for other programs' files), question and
// patch of an import. GUI thread, but for readShortcutFile.
#include <QString>
#include <QtGlobal>

#include <vector>

class QWidget;

namespace kvn {

struct Shortcut;
class ShortcutImporterRegistry;
class Store;

// Files larger than this are refused before anything is read.
constexpr qint64 kMaxShortcutFileBytes = 16 * 1024 * 1024;

// The shortcuts of a file: through the importer of `importers` that claims
// its extension, else as JSON (an array, or an object's "shortcuts" array);
// elements with a text "fn" only, over a default key "None", each with a new
// id. Throws std::runtime_error with the text to show. Any thread: it reads
// only the file and `importers`.
std::vector<Shortcut> readShortcutFile(const QString& path, const ShortcutImporterRegistry& importers);

// The Shortcuts page's Import, `importButton` being the page's: the file
// asked for, read on a worker (the button disabled meanwhile), and back on
// the GUI thread, after the Replace or Add question, stored in one patch
// with a toast of the count. A file read after the window closed is dropped.
void importShortcutFile(QWidget* importButton, Store& store);

}  // namespace kvn
