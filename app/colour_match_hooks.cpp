/*
 * Holds the three functions the colour match module installs and forwards calls to them. While one
 * is empty its caller gets a neutral answer: nothing happens, an error text, or no chart name.
 */
#include "app/colour_match_hooks.h"

namespace kvn {
namespace {

struct Hooks {
    std::function<void(const std::string&)> opener;
    std::function<std::optional<QString>(const std::string&)> finder;
    std::function<QString(const std::string&, const QString&)> testHook;
};

Hooks& hooks()
{
    // Built on first use, so a setter works however early it is called.
    static Hooks installed;
    return installed;
}

}  // namespace

void openColourMatch(const std::string& inputKey)
{
    if (hooks().opener)
        hooks().opener(inputKey);
}

void setColourMatchOpener(std::function<void(const std::string& inputKey)> hook)
{
    // Replaces the earlier hook; an empty function uninstalls it. The other two setters do the
    // same.
    hooks().opener = std::move(hook);
}

QString colourMatchTestHook(const std::string& inputKey, const QString& command)
{
    if (hooks().testHook)
        return hooks().testHook(inputKey, command);
    return QStringLiteral(R"({"error":"no window"})");
}

void setColourMatchTestHook(std::function<QString(const std::string& inputKey, const QString& command)> hook)
{
    hooks().testHook = std::move(hook);
}

std::optional<QString> findColourChart(const std::string& chart)
{
    // An unknown chart and a missing finder both give nullopt; hasColourChartFinder tells them
    // apart.
    return hooks().finder ? hooks().finder(chart) : std::nullopt;
}

bool hasColourChartFinder() { return static_cast<bool>(hooks().finder); }

void setColourChartFinder(std::function<std::optional<QString>(const std::string& chart)> hook)
{
    hooks().finder = std::move(hook);
}

}  // namespace kvn
