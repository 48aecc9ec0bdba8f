#pragma once
// The quick Add Input menu: the common input kinds in one or two clicks,
// asking at most for a file or a folder, and the way to the full Add Input
// dialog for everything else. GUI thread only; menus and dialogs run nested
// event loops.
#include <QPoint>
#include <QString>

#include <functional>

class QMenu;

namespace kvn {

// Builds the menu afresh and runs it at `at` (global).
void showAddInputMenu(const QPoint& at);
// The menu's entries, appended to `menu`.
void fillAddInputMenu(QMenu* menu);
// Asks for one file of the type's kind and adds an input of that type for it.
void browseForInput(const QString& type);
// Asks for a folder and adds a "Photos" input for it.
void browsePhotosFolder();
// The file dialog's name filter for an input type.
QString inputFileFilter(const QString& type);

// The Add Input dialog on `kind` (empty: no kind chosen); the notice while
// the dialog is not in this build.
void openInputSelect(const QString& kind);
// Set by the Add Input dialog's module.
std::function<void(const QString& kind)>& inputSelectOpener();

}  // namespace kvn
