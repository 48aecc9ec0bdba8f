#pragma once
// The Colour Chart Match window and its chart list, reached by the Colour
// Correction tab without including them. Filled by the colour match module
// from its init on the GUI thread; callers go through these functions.
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace kvn {

// Opens, or raises, the Colour Chart Match window of the input with
// `inputKey`; nothing while no opener is installed (the colour match
// module installs it).
void openColourMatch(const std::string& inputKey);
void setColourMatchOpener(std::function<void(const std::string& inputKey)> hook);

// The window's test hook: one JSON command on the window of `inputKey`, one
// compact JSON answer; {"error":"no window"} while none is installed or no
// window could be opened.
QString colourMatchTestHook(const std::string& inputKey, const QString& command);
void setColourMatchTestHook(std::function<QString(const std::string& inputKey, const QString& command)> hook);

// The display name of the built-in chart with identifier `chart`
// ("ColorCheckerClassic"); none for an unknown chart or while no chart list
// is installed.
std::optional<QString> findColourChart(const std::string& chart);
// Whether a chart list is installed: without one the tab names no chart.
bool hasColourChartFinder();
void setColourChartFinder(std::function<std::optional<QString>(const std::string& chart)> hook);

}  // namespace kvn
