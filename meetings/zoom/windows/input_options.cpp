/*
 * Fills the submenus with which a Zoom input's options are read and changed. Each menu reads the
 * stored param, falls back to a default when it is missing or not text, and checks the matching
 * item. Choosing an item writes through setParam, or through setParticipant for the participant.
 * Labels and stored values are kept apart, because labels may be reworded or have their ampersands
 * doubled while the store needs the exact value.
 */
#include "meetings/zoom/windows/input_options.h"

#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/zoom_service.h"
#include "model/input_params.h"
#include "ui/kit/settings_widgets.h"

#include <QMenu>
#include <algorithm>

namespace kvn::zoom {

namespace {

// The text of params[key], else `fallback`.
std::string paramText(const std::string& inputKey, const char* key, const std::string& fallback)
{
    const Json params = inputParams(inputKey);
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// One checkable item per (text, value), the current value checked;
// choosing one stores its value under `key`.
void addValues(QMenu* menu, const std::string& inputKey, const char* key,
               const std::vector<std::pair<std::string, std::string>>& items, const std::string& current)
{
    // The action keeps `key` as a bare pointer, so it must outlive the menu; the callers pass
    // string literals. A current value that matches no item leaves the list without a check mark.
    for (const auto& [text, value] : items)
        addCheckAction(menu, QString::fromStdString(text), value == current,
                       [inputKey, key, value] { setParam(inputKey, key, Json(value)); });
}

// A meeting's name as a menu item shows it: "&" would be read as a shortcut mark.
QString plainItem(const std::string& name) { return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

std::vector<std::string> participantChoices()
{
    std::vector<std::string> names;
    // Participants are stored by name, so two with the same name could not be told apart and share
    // one entry.
    for (const Participant& p : participants())
        if (!p.me && std::find(names.begin(), names.end(), p.name) == names.end())
            names.push_back(p.name);
    return names;
}

void participantMenu(QMenu* menu, const std::string& inputKey)
{
    const std::string current = paramText(inputKey, "participant", {});
    addCheckAction(menu, QStringLiteral("First Participant"), current.empty(),
                   [inputKey] { setParticipant(inputKey, {}); });
    menu->addSeparator();
    const std::vector<std::string> names = participantChoices();
    // Only the label is escaped: a name "R&D" is shown through "R&&D", but stored and compared as
    // "R&D".
    for (const std::string& name : names)
        addCheckAction(menu, plainItem(name), name == current,
                       [inputKey, name] { setParticipant(inputKey, name); });
    // A chosen participant who has left stays visible and checked, so the menu still shows what is
    // stored. The item has an empty callback, as choosing it would change nothing.
    if (!current.empty() && std::find(names.begin(), names.end(), current) == names.end())
        addCheckAction(menu, plainItem(current) + QStringLiteral(" (not in the meeting)"), true, {});
}

void videoTypeMenu(QMenu* menu, const std::string& inputKey)
{
    addValues(menu, inputKey, "data",
              {{"Camera (Video)", "Video"}, {"Screen Share", "Share"}, {"Auto (Share while sharing, else Camera)", "Auto"}},
              paramText(inputKey, "data", "Video"));
}

void resolutionMenu(QMenu* menu, const std::string& inputKey)
{
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& choice : resolutionChoices())
        items.emplace_back(choice, choice);
    // An input without its own resolution shows that of its meeting's set-up as checked.
    addValues(menu, inputKey, "resolution", items, paramText(inputKey, "resolution", setupForInput(inputKey).resolution));
}

void audioMenu(QMenu* menu, const std::string& inputKey)
{
    addValues(menu, inputKey, "audio", {{"Isolated", "Isolated"}, {"Mixed", "Mixed"}, {"Share", "Share"}},
              paramText(inputKey, "audio", "Isolated"));
    QMenu* language = menu->addMenu(QStringLiteral("Language"));
    std::vector<std::pair<std::string, std::string>> items{{"Original Audio", ""}};
    // An empty value stands for the original audio, which is therefore also checked when the input
    // has no "language".
    for (const std::string& entry : languages())
        items.emplace_back(plainItem(entry).toStdString(), entry);
    addValues(language, inputKey, "language", items, paramText(inputKey, "language", {}));
}

}  // namespace kvn::zoom
