#include "app/colour_match_hooks.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

struct Hooks {
    std::function<void(const std::string&)> opener;
    std::function<std::optional<QString>(const std::string&)> finder;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

void openColourMatch(const std::string& inputKey)
{
    if (hooks().opener) {
        hooks().opener(inputKey);
        return;
    }
    const QString text = QStringLiteral("Colour Chart Match: coming in the next build");
    qInfo("%s", qUtf8Printable(text));
    requestToast(text, 3000);
}

void setColourMatchOpener(std::function<void(const std::string& inputKey)> hook)
{
    hooks().opener = std::move(hook);
}

std::optional<QString> findColourChart(const std::string& chart)
{
    return hooks().finder ? hooks().finder(chart) : std::nullopt;
}

bool hasColourChartFinder() { return static_cast<bool>(hooks().finder); }

void setColourChartFinder(std::function<std::optional<QString>(const std::string& chart)> hook)
{
    hooks().finder = std::move(hook);
}

}  // namespace kvn
