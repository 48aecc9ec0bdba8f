#pragma once
// The Python interpreter of the custom inputs and their set-up window,
// reached by the replay's fly-through worker and its settings without
// including the custom-input module. The module installs both from its init
// on the GUI thread; callers go through these.
#include <QString>
#include <functional>

class QWidget;

namespace kvn {

// The custom inputs' interpreter; until the module installs it, "python3"
// as found on PATH (empty when there is none).
QString customPythonExecutable();
void setCustomPythonExecutable(std::function<QString()> hook);

// Opens the window "Set up Python for Custom inputs" over `parent` with
// `packages` (names separated by blanks) added to its extra packages; until
// the module installs it, a toast says the window is not in this build.
void openCustomPythonSetup(QWidget* parent, const QString& packages);
void setCustomPythonSetupOpener(std::function<void(QWidget* parent, const QString& packages)> opener);

}  // namespace kvn
