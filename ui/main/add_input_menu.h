#pragma once
// The quick Add Input menu: the common input kinds in one or two clicks,
// asking at most for a file or a folder, and the way to the full Add Input
// dialog for everything else. GUI thread only; menus and dialogs run nested
// event loops.
#include <QPoint>
#include <QString>

class QMenu;

namespace kvn {

class Engine;
class WindowOpeners;
struct ModuleContext;

// Builds the menu afresh and runs it at `at` (global). New inputs go to
// `engine`; the modules' kinds come from `context`'s Add Input pages.
void showAddInputMenu(Engine& engine, const ModuleContext& context, const QPoint& at);
// The menu's entries, appended to `menu`.
void fillAddInputMenu(QMenu* menu, Engine& engine, const ModuleContext& context);
// Asks for one file of the type's kind and adds an input of that type for it.
void browseForInput(Engine& engine, const QString& type);
// Asks for a folder and adds a "Photos" input for it.
void browsePhotosFolder(Engine& engine);
// The file dialog's name filter for an input type.
QString inputFileFilter(const QString& type);

// The Add Input dialog on `kind` (empty: no kind chosen) through its opener
// in `openers`; the notice while the dialog is not in this build.
void openInputSelect(const WindowOpeners* openers, const QString& kind);

}  // namespace kvn
