#pragma once
// The "Set up Python for Custom inputs" window: makes Kavren's own Python
// environment and installs numpy, Pillow and the extra packages into it,
// one child process after the other, off the GUI thread's waits.
#include <QString>
#include <QStringList>

class QWidget;

namespace kvn::custom {

// Opens a new modeless window over parent and returns at once. packages:
// names separated by blanks or commas, merged into the Extra packages field.
void openPythonSetup(QWidget* parent, const QString& packages);

// Splits a packages text at runs of white space and commas.
QStringList splitPackages(const QString& text);

}  // namespace kvn::custom
