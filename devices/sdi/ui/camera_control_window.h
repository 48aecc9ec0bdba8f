#pragma once
// Blackmagic Camera Control: pick a camera (or all), move lens and colour
// sliders, set white balance and shutter, press one-shot actions or type
// any parameter; each sends "DeckLinkCameraControl" "<camera> <command>
// [value]" and shows its outcome. It only sends: its controls start at
// fixed defaults each time it opens. One window at a time. GUI thread.
#include <QString>

#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QSlider;

namespace kvn::sdiui {

// What one slider row keeps for its send.
struct SliderRow {
    int decimals = 2;
    double min = 0;
    double max = 1;
    QSlider* slider = nullptr;
    QComboBox* camera = nullptr;
    QLabel* status = nullptr;
    std::string command;
    std::string prefix;  // fixed leading values ("0,0,0,")
};

// One action button.
struct CameraButton {
    std::string value;
    std::string command;
    QString label;
};

// Opens (or raises, ignoring `camera`) the window with the camera
// `camera` (0 = All, clamped to 0..20) chosen.
void openCameraControl(int camera);
// "<camera> <command>[ <value>]" from the window's selector, to its status.
void sendCameraControl(const std::string& command, const std::string& value);
// A row of the parameter grid: its slider sends `command` with the value
// (one decimal more than shown, after `prefix`) at most every 60 ms.
void addSliderRow(QGridLayout* grid, QComboBox* camera, QLabel* status, const QString& label,
                  const std::string& command, double min, double max, double value, int decimals,
                  const std::string& prefix);

}  // namespace kvn::sdiui
