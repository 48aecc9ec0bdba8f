#pragma once
// A meeting module's Setup window: the one meeting every input of the
// module shares (link, name, the picture size asked of new inputs) and the
// return feed (output, bit rate, bus, the route past a VPN, black cards).
// "Connect" stores it in every module input and joins, "Save For Later"
// only stores it. One per module at a time; GUI thread.
#include "meetings/common/meeting_setup.h"

#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kvn {
class Window;
}

namespace kvn::meeting {

struct ModuleUi;

// The window's fields over the setup it was opened with.
struct SetupForm {
    MeetingSetup initial;
    QLineEdit* link = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* videoSource = nullptr;
    QComboBox* audioSource = nullptr;
    QSpinBox* kbps = nullptr;
    QCheckBox* direct = nullptr;
    QCheckBox* blackCards = nullptr;
    QLabel* error = nullptr;
};

// Raises the open Setup window unchanged, else opens one with the setup of
// that input ("": the first module input; none: the defaults).
void openSetup(ModuleUi& ui, const std::string& inputKey);
// The setup the form shows: the link as extracted from the field (a text
// without one gives ""), a blank name as "Kavren".
MeetingSetup readForm(const ModuleUi& ui, const SetupForm& form);
// False, with the reason in `error`, without a link (checked first) or a
// module input.
bool checkSetup(const ModuleUi& ui, QLabel* error, const MeetingSetup& setup);
// The info mark with `text` as a tool tip that wraps, in the module's accent.
QLabel* infoIcon(const ModuleUi& ui, const QString& text);

}  // namespace kvn::meeting
