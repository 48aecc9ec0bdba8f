#pragma once
// Where file dialogs start. A dialog whose caller named no folder (or a
// bare file name), which Qt would open in the program's working folder,
// opens in the last folder a file dialog was used in (gone to, or where a
// choice came to be), else in the user's home; a bare name stays chosen
// there. The last folder is kept in the layout
// store (ui/kit/layout_store.h), so the next run starts there too. GUI
// thread.
#include <QString>
#include <QStringList>

class QApplication;

namespace kvn {

// Watches every file dialog of the application from now on.
void installFileDialogFolders(QApplication& application);

// The rule: the folder a dialog that shows `shown` starts in, `unnamed`
// being the folders Qt opens one in when its caller names none (the
// working folder, the one the last dialog ended in). No dialog goes into
// /proc, /sys or /dev unasked: listing them reads files that never end.
QString fileDialogStart(const QString& shown, const QStringList& unnamed, const QString& lastUsed,
                        const QString& home);

}  // namespace kvn
