#pragma once
// What an activator's MIDI value means on each kind of controller LED: the
// kinds an activator names, each kind's named values with a colour that
// stands for them on screen (only the number reaches the controller), and
// the "Select Value" picker. No MIDI, store or engine here. GUI thread for
// the picker.
#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;

namespace kvn {

struct LedValue {
    int value = 0;  // sent to the controller, 0 to 127
    QString name;   // may be empty
    QColor colour;
};

// The 14 kinds, in the order the activator editor's "Type" box lists them.
const std::vector<std::string>& ledKinds();
// The kind's values in display order (never empty); a text that names no
// kind gets the 128-step ramp.
std::vector<LedValue> ledValues(const std::string& kind);
// "3 Red", "Off", or the bare number for an unnamed or unlisted value.
QString ledValueText(const std::string& kind, int value);
// The kinds whose sent value follows the event, so no value is chosen.
bool isFaderKind(const std::string& kind);

// The picker's layout for a kind with `count` values.
struct LedPickerLayout {
    bool compact = false;
    int columns = 0;
    int width = 0;
    int height = 0;  // 0: natural height
    bool scrolls = false;
};
LedPickerLayout ledPickerLayout(const std::string& kind, int count);

// The modal "Select Value" dialog over `parent` with `value` preselected:
// the chosen value on OK, nothing on Cancel or close.
std::optional<int> selectLedValue(QWidget* parent, const std::string& kind, int value);

}  // namespace kvn
