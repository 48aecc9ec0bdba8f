/*
 * Replaces the clicker shortcuts in the settings with one fresh pair for the given input: matching
 * entries are erased first and the new pair is then appended, so repeated calls leave two entries,
 * not a growing list.
 */
#include "sources/presentation/clicker_shortcuts.h"

#include "model/app_settings.h"
#include "model/uuid.h"

#include <algorithm>
#include <array>

namespace kvn {

namespace {

bool isClickerShortcut(const Shortcut& s)
{
    // "Next" and "Prior" are matched too, although the pair below is written as PageDown and
    // PageUp, so entries under those names are replaced as well.
    static const std::array<std::string_view, 4> keys{"PageDown", "PageUp", "Next", "Prior"};
    return s.modifiers.empty() && std::find(keys.begin(), keys.end(), s.key) != keys.end() &&
           (s.fn == "NextItem" || s.fn == "PreviousItem");
}

Shortcut clickerShortcut(const char* key, const char* fn, const char* title, const std::string& inputKey)
{
    Shortcut s;  // the record's defaults: no modifiers, "Default" display, shown in the web
    s.id = makeUuid();
    s.key = key;
    s.fn = fn;
    s.title = std::string(title) + " (clicker)";
    s.input = inputKey;
    s.display = "Default";
    s.showInWeb = true;
    return s;
}

}  // namespace

void addClickerShortcuts(AppSettings& settings, const std::string& inputKey)
{
    std::erase_if(settings.shortcuts, isClickerShortcut);
    settings.shortcuts.push_back(clickerShortcut("PageDown", "NextItem", "Next slide", inputKey));
    settings.shortcuts.push_back(clickerShortcut("PageUp", "PreviousItem", "Previous slide", inputKey));
}

}  // namespace kvn
