#pragma once
// What applying a chart match leaves behind, apart from the window that
// asks for it: the input's `match` record, its colour correction reset to
// neutral, a LUT effect and the ".cube" file it points at. GUI thread.
#include "ui/colourmatch/chart_fit.h"
#include "ui/colourmatch/chart_measurement.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct ColourMatch;

// The window's three ways of applying.
enum class MatchApplication {
    Apply,          // into the input's colour correction
    LutEffect,      // as a LUT effect of the input, the correction left neutral
    ReferenceOnly,  // only the measured patches, as a target for other inputs
};

// What the window holds when it applies.
struct MatchSource {
    const ColourChart* chart = nullptr;
    std::string target = "Chart";  // "Chart" or the key of the input matched to
    bool correctExposure = true;
    std::vector<PatchSample> samples;  // the last measurement
    ChartCorners corners{};
    ChartOrientation orientation;
    const ChartMatch* result = nullptr;  // none before a match
};

// The record `how` stores; `targetTitle` is the title of the input matched
// to (looked up in `store`), or "Chart".
ColourMatch chartMatchRecord(const Store& store, const MatchSource& source, MatchApplication how, const QDateTime& now);

// An input's title made safe for a file name: every character outside ASCII
// letters, digits, space, underscore and hyphen becomes "_".
QString lutFileTitle(const QString& title);

// A new LUT's path in `folder`: "<title> chart match <yyyyMMdd-HHmmss>.cube",
// with "-2", "-3" ... after the time when that file exists already (the
// compositor reads a path once, so a reused name would keep the old table).
QString newLutPath(const QString& folder, const QString& inputTitle, const QDateTime& now);

// Writes the 33-point ".cube" of `correction` through a save file: every
// write and the commit are checked, and a failure leaves an existing file as
// it was. False, with the reason in `error`, when the file was not written.
bool writeCubeFile(const QString& path, const ChartCorrection& correction, const std::string& title,
                   QString* error = nullptr);

// One structural patch over the input `key` (nothing when it is gone): the
// record replaces its `match`; Apply and LutEffect reset the rest of its
// colour correction to neutral (its `display` kept); LutEffect replaces the
// input's earlier chart-match LUT effects by one for `lutPath`.
void storeChartMatch(Store& store, const std::string& key, const ColourMatch& record, MatchApplication how,
                     const std::optional<std::string>& lutPath = std::nullopt);

}  // namespace kvn
