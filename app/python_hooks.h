#pragma once
// The Python interpreter of the custom inputs, reached by the replay's
// fly-through worker without including the custom-input module. The module
// installs it from its init on the GUI thread; callers go through this.
#include <QString>
#include <functional>

namespace kvn {

// The custom inputs' interpreter; until the module installs it, "python3"
// as found on PATH (empty when there is none).
QString customPythonExecutable();
void setCustomPythonExecutable(std::function<QString()> hook);

}  // namespace kvn
