#pragma once
// The ready-made shortcut sets for common controllers, the controller picture
// kinds a template names, and the two shortcut helpers the editors share.
// Pure data: nothing is cached and every call draws fresh ids.
#include "model/control_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvn {

struct Template {
    QString name;
    QString display;  // one of controllerModels()
    std::function<std::vector<Shortcut>()> shortcuts;  // a new list, fresh ids
};

// The twelve controller picture kinds, in the templates dialog's order.
const QStringList& controllerModels();

// The six built-in templates, in their fixed order.
std::vector<Template> builtinTemplates();

// A default shortcut with a fresh id and the key "None".
Shortcut newShortcut();

namespace controls {
// The gamepad button of a "JoystickButtonDown"/"JoystickButtonUp" shortcut as
// the editors show it: its first extra key when that is all digits, else 0.
// Unlike the shortcut service's matcher of the same name (remote/shortcuts),
// `button` is never read, so an editor never shows a button it will not save.
int joystickButtonOf(const Shortcut& shortcut);
}  // namespace controls

}  // namespace kvn
