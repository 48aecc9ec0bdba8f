#pragma once
// The Add/Change Input dialog and the Layer Designer, reached by other
// windows without including them. Each is filled by the module that owns the
// window, from its init on the GUI thread; callers go through these functions.
#include <QString>
#include <functional>
#include <string>

namespace kvn {

// The dialog kind (page) that creates inputs of `type`; empty when the type
// has none or while no dialog is installed.
QString inputSelectKind(const std::string& type);
void setInputSelectKind(std::function<QString(const std::string& type)> hook);

// Opens the dialog in Change mode for the input with `inputKey`. Until a dialog
// is installed it shows the notice "Change Input: coming in the next build".
void changeInput(const std::string& inputKey, bool confirm, bool modal);
void setChangeInput(std::function<void(const std::string& inputKey, bool confirm, bool modal)> hook);
// Whether a Change dialog is installed (the Input Settings window's Change
// button stays disabled until then).
bool canChangeInput();

// Opens, or raises, the Layer Designer of the input with `inputKey`. Until it
// is installed it shows "Layer Designer: coming in the next build".
void openDesigner(const std::string& inputKey);
void setDesignerOpener(std::function<void(const std::string& inputKey)> hook);

}  // namespace kvn
