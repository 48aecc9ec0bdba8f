// The chart names the Colour Correction tab shows for an input's stored
// match, installed before main.
#include "app/colour_match_hooks.h"
#include "ui/colourmatch/colour_charts.h"

namespace kvn {

namespace {

[[maybe_unused]] const bool chartFinderInstalled = [] {
    setColourChartFinder([](const std::string& id) -> std::optional<QString> {
        const ColourChart* chart = findColourChart(std::string_view(id));
        if (!chart)
            return std::nullopt;
        return QString::fromStdString(chart->name);
    });
    return true;
}();

}  // namespace

}  // namespace kvn
