#pragma once
// Preset formats that modules add (the other vendor's presets): opened and
// saved by their suffix.
#include "model/production_state.h"

#include <QString>
#include <functional>
#include <vector>

namespace kvn {

struct PresetFormat {
    QString suffix;  // without the dot; matched ignoring case
    QString label;   // the file dialog's filter text
    // Both throw a std::exception with a message on failure.
    std::function<ProductionState(const QString& path)> read;
    std::function<void(const QString& path, const ProductionState& show)> write;
};

// The registry, filled by modules at their init; GUI thread.
std::vector<PresetFormat>& presetFormats();

// The first format whose "." + suffix ends `path` (ignoring case), or null.
const PresetFormat* findPresetFormat(const QString& path);

}  // namespace kvn
