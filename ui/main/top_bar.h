#pragma once
// The top bar's free parts: its status indicators, its drop-down menus and
// the choices behind its buttons. GUI thread only.
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace kvn {

class Btn;
class Engine;
class MainWindow;
class Store;
class WindowOpeners;
struct OutputsStatus;
struct ProductionState;

// A live indicator button on the top bar, hidden, as wide as its text + 20;
// a click runs `action`. Appended to the window's indicators.
Btn* makeIndicator(MainWindow* window, const QString& text, const QString& toolTip, std::function<void()> action);

// The Open button's drop-down: the recent presets of `store`'s settings, an
// Open entry per extra preset format, and "Clear". Shown modally at `at`.
void showRecentPresetsMenu(Store& store, const QPoint& at);
// Where the transition panel sits: "Centre", "Bottom Left", "Bottom Centre"
// or "Bottom Right"; choosing one also shows the panel.
void showTransitionPlacementMenu(Store& store, const QPoint& at);

// Which of the indicators REC, STREAM, MC, EXT, SRT and SOLO are shown for
// the show, in that order.
std::vector<bool> indicatorConditions(const ProductionState& show);
// Pauses every running input of a playable type; other kinds play on.
void pausePlayingInputs(Engine& engine);

// Opens the Settings window on `page` through its opener in `openers`; the
// notice while it is not in this build.
void openSettingsPage(const WindowOpeners* openers, const QString& page);
// The Settings button's drop-down: one entry per page of the Settings
// window, in the order of its tabs (ui/settings/settings_pages.h).
void fillSettingsMenu(QMenu* menu, const WindowOpeners* openers);

}  // namespace kvn
