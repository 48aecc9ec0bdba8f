#pragma once
// The module "quickedit": small editors at the top of an input's context
// menu for the values operators change most, the team names, scores,
// period and game clock of a Scoreboard input and the text fields of a
// title. Every change goes out as a named function on the engine the
// module's context holds, and the editors follow the show while the menu is
// open. GUI thread only.
#include "model/hook_registry.h"

#include <QString>

#include <functional>
#include <string>

class QLineEdit;
class QMenu;
class QWidget;

namespace kvn {

class Engine;
class MainWindowHooks;
class Store;

// What the rows show of a Scoreboard input; the module that keeps the
// scoreboards installs the reading in the main-window hooks
// (kScoreboardReading), and until it does no input is offered the rows.
struct ScoreboardReading {
    QString homeName;
    QString awayName;
    QString homePoints;  // the score, or a tennis side's game points
    QString awayPoints;
    int period = 1;
    int periods = 4;
    double clockMs = 0;  // the game clock
    bool clockRunning = false;
};
inline constexpr HookSlot<ScoreboardReading(const std::string& key)> kScoreboardReading{"scoreboardReading"};

// A line edit showing getter(), `width` pixels wide, that calls setter with
// its text when editing ends on a changed text, and follows getter() on
// every change of `store` unless it has the keyboard focus.
QLineEdit* quickEditField(QWidget* parent, const Store& store, std::function<QString()> getter,
                          std::function<void(const QString&)> setter, int width);
// Puts `widget` into `menu` as a widget action, its labels light on a dark menu.
void addQuickEditAction(QMenu* menu, QWidget* widget);
// Runs the function for the input on `engine`; Input and Value only when
// not empty. A failure is logged.
void runQuickFunction(Engine& engine, const std::string& name, const std::string& key, const std::string& value);

// "mm:ss" of whole seconds, at least two digits each; minutes unbounded.
// Negative and NaN times are 0; times past 2^31 - 1 seconds saturate there.
QString clockText(double milliseconds);
// Sets the game clock from "m:s" or a number of seconds ("ScoreboardClockSet").
void setScoreboardClock(Engine& engine, const std::string& key, const QString& text);
// Sets the title field `field` ("SetText"); an empty text sends no Value.
void setQuickTitleText(Engine& engine, const std::string& key, const std::string& field, const QString& text);

// The builders of the two menu items, for `engine`'s input `key`; the
// scoreboard's values come from `hooks` (kScoreboardReading).
void scoreRows(QMenu* menu, const std::string& key, Engine& engine, const MainWindowHooks* hooks);
void titleRows(QMenu* menu, const std::string& key, Engine& engine);

}  // namespace kvn
