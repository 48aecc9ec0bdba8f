#pragma once
// The one save-file dialog of the program: Qt's file dialog in save mode
// whose chosen filter's suffix is added to a name typed without one, before
// the dialog asks about replacing a file, so that what is written is the
// file an Open dialog of that kind lists and the question is about it.
// GUI thread; runs a nested event loop.
#include <QString>

class QWidget;

namespace kvn {

// The path chosen, empty when cancelled; `selectedFilter`, when given,
// starts as the filter shown first and ends as the one chosen. `proposed`
// is a folder, a file or a bare name, as for QFileDialog::getSaveFileName.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filters = QString(), QString* selectedFilter = nullptr);

// What a name saved under `filter` ends with, without the dot: its first
// pattern's suffix ("kavr" for "Kavren Preset (*.kavr)", "js" for
// "Script (*.js *.txt)"); empty for "All files (*)" and for a pattern that
// names no plain suffix.
QString filterSuffix(const QString& filter);

}  // namespace kvn
