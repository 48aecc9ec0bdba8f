#pragma once
// The General page of the Audio Settings window: the fixed format, a bus's
// name, an input's channel choice and pad, gain and automatic gain control,
// delay, and an input's noise suppression and dereverb. Values are read when
// the page is built and written on every change. GUI thread.
#include <QString>

#include <functional>
#include <string>

class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QWidget;

namespace kvn {

class Store;

// One labelled slider row: label, slider, spin box and Reset.
struct SliderRowSetup {
    const char* label;
    double minimum;
    double maximum;
    double step;
    const char* suffix;
    int tickCount;
    const char* objectName;  // of the spin box; empty for none
};

enum class SliderRowKind { Gain, BusDelay, InputDelay, NoiseSuppression, Dereverb };
const SliderRowSetup& sliderRowSetup(SliderRowKind kind);

struct SliderRow {
    QWidget* row;
    QSlider* slider;
    QDoubleSpinBox* spin;
    QPushButton* reset;
};
// The row showing `value` (limited to the row's range; NaN shows the
// minimum); `changed` runs for every change of the spin box after the build.
SliderRow makeSliderRow(const SliderRowSetup& setup, double value, std::function<void(double)> changed);

// The page of the strip `key`; `retitle` gets the window's new title after a
// bus is renamed.
QWidget* buildGeneralPage(Store& store, const std::string& key, std::function<void(const QString&)> retitle);

}  // namespace kvn
