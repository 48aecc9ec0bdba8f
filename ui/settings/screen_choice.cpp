/*
 * Resolves a display choice stored as text to a screen, and adjusts a full-screen entry's
 * rectangle to match. currentScreens takes a snapshot of the attached screens, and the other
 * functions work on the list they are given, not on Qt's live state. Geometry lookups share one
 * strict conversion, so "None" and the number of a detached screen both count as no screen.
 * Applying and recognising a size preset both depend on the table's order, with "Whole display"
 * first and "Custom" last.
 */
#include "ui/settings/screen_choice.h"

#include "model/output_settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace kvn {

namespace {

constexpr int kWhole = 0;

// The 0-based screen `display` names, or -1: strictly decimal digits.
int screenIndex(const std::string& display, const ScreenList& list)
{
    // "2" gives index 1 when two screens exist; "None", "0" and "3" give -1.
    bool ok = false;
    const int number = QString::fromStdString(display).toInt(&ok, 10);
    if (!ok || number < 1 || number > int(list.screens.size()))
        return -1;
    return number - 1;
}

}  // namespace

ScreenList currentScreens()
{
    ScreenList list;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (int i = 0; i < screens.size(); ++i) {
        list.screens.push_back({screens[i]->name(), screens[i]->geometry()});
        if (screens[i] == primary)
            list.primary = i;
    }
    return list;
}

// No such screen yields a null rectangle, which callers detect with isEmpty.
QRect screenRect(const std::string& display, const ScreenList& list)
{
    const int index = screenIndex(display, list);
    return index < 0 ? QRect() : list.screens[std::size_t(index)].geometry;
}

// With several screens the main one is left out unless it is the stored choice, so the current
// value can still be shown. With two screens and the first as main, a stored "2" gives None and 2,
// while a stored "1" also lists 1 with its remark. A single screen is offered as usual.
std::vector<std::pair<QString, QString>> displayItems(const ScreenList& list, const std::string& stored)
{
    std::vector<std::pair<QString, QString>> items{{QStringLiteral("None"), QStringLiteral("None")}};
    const bool several = list.screens.size() > 1;
    for (int i = 0; i < int(list.screens.size()); ++i) {
        const QString number = QString::number(i + 1);
        if (several && i == list.primary) {
            if (stored == number.toStdString())
                items.emplace_back(number, number + QStringLiteral(" (main display: not used)"));
            continue;
        }
        items.emplace_back(number, number);
    }
    return items;
}

QString displayInfo(const std::string& display, const ScreenList& list)
{
    const int index = screenIndex(display, list);
    if (index < 0)
        return {};
    const ScreenList::Screen& screen = list.screens[std::size_t(index)];
    QString suffix;
    if (index == list.primary)
        suffix = list.screens.size() > 1 ? QStringLiteral(", main display: Fullscreen opens on another one")
                                         : QStringLiteral(", Primary");
    return QStringLiteral("%1 (%2x%3%4)")
        .arg(screen.name)
        .arg(screen.geometry.width())
        .arg(screen.geometry.height())
        .arg(suffix);
}

// Keeps the window's offset from the screen corner: x 100 on a screen starting at 0 becomes 2020
// on one starting at 1920. If the old screen is unknown, the window goes to the new one's top left
// corner. Its size is left alone.
void moveToDisplay(FullscreenSettings& entry, const std::string& from, const std::string& to,
                   const ScreenList& list)
{
    if (!entry.positionEnabled)
        return;
    const QRect target = screenRect(to, list);
    if (target.isEmpty())
        return;
    const QRect source = screenRect(from, list);
    const QPoint offset = source.isEmpty() ? QPoint() : QPoint(entry.x - source.left(), entry.y - source.top());
    entry.x = target.left() + offset.x();
    entry.y = target.top() + offset.y();
}

const std::vector<SizePreset>& sizePresets()
{
    static const std::vector<SizePreset> presets = {
        {"Whole display", 0, 0},     {"3840 x 2160", 3840, 2160},
        {"2560 x 1440", 2560, 1440}, {"1920 x 1080", 1920, 1080},
        {"1280 x 720", 1280, 720},   {"1080 x 1920 (vertical)", 1080, 1920},
        {"1024 x 768", 1024, 768},   {"Custom", 0, 0},
    };
    return presets;
}

void applySizePreset(FullscreenSettings& entry, int index, const ScreenList& list)
{
    const std::vector<SizePreset>& presets = sizePresets();
    if (index < 0 || index >= int(presets.size()))
        return;
    // Only the flag is cleared; position and size stay stored, so choosing "Custom" later brings
    // them back.
    if (index == kWhole) {
        entry.positionEnabled = false;
        return;
    }
    const SizePreset& preset = presets[std::size_t(index)];
    if (preset.width == 0) {  // "Custom"
        entry.positionEnabled = true;
        if (entry.w <= 0 || entry.h <= 0) {
            entry.w = 1920;
            entry.h = 1080;
        }
        return;
    }
    // An entry that already has a position keeps it and changes size only; otherwise it starts at
    // its screen's corner, or at 0, 0 without one.
    if (!entry.positionEnabled) {
        const QRect screen = screenRect(entry.display, list);
        entry.x = screen.isEmpty() ? 0 : screen.left();
        entry.y = screen.isEmpty() ? 0 : screen.top();
    }
    entry.w = preset.width;
    entry.h = preset.height;
    entry.positionEnabled = true;
}

int sizePresetIndex(const FullscreenSettings& entry)
{
    const std::vector<SizePreset>& presets = sizePresets();
    if (!entry.positionEnabled)
        return kWhole;
    // Skips both ends of the table, whose sizes are 0. Position plays no part: 1280 x 720 gives
    // index 4 wherever the window is, and an unlisted size falls through to "Custom".
    for (int i = 1; i < int(presets.size()) - 1; ++i)
        if (presets[std::size_t(i)].width == entry.w && presets[std::size_t(i)].height == entry.h)
            return i;
    return int(presets.size()) - 1;
}

}  // namespace kvn
