#pragma once
// What the replay's controls show and how they look: the event id, time and
// duration texts, the camera count and the selected list of the primary
// Replay input, the button styles every replay control shares, and the one
// way a replay button is made. GUI thread only.
#include <QString>

class QPushButton;
class QWidget;

namespace kvn {

class Store;

// The id zero-padded to idDigits (clamped to 1..8; 4 without a Replay input).
QString replayEventIdText(const Store& store, int id);
// Local time "HH:mm:ss.hh" (with the date "yyyy-MM-dd HH:mm:ss.hh"); at or
// below 0: "--" with the date, "00:00:00.00" without.
QString replayTimeText(double ms, bool withDate);
// "hh:mm:ss.hh", hundredths truncated; negative counts as 0.
QString replayDurationText(double ms);
// The highest slot number 1..16 among the first 16 cameras holding a key;
// 0 when none or without a Replay input.
int replayCameraCount(const Store& store);
// selectedList clamped to 0..19; 0 without a Replay input.
int replaySelectedList(const Store& store);

// The replay controls' style sheets.
namespace replaystyle {
extern const QString base;
extern const QString active;
extern const QString alert;
extern const QString selectedList;
extern const QString otherList;
}  // namespace replaystyle

// A push button of that text, fixed size (a width of 0 stays free; the
// height holds against style sheets), tooltip (none when empty), without
// keyboard focus, in the base style.
QPushButton* makeReplayButton(const QString& text, int width, int height, const QString& tooltip, QWidget* parent);
// Sets a style sheet only when it differs: a refresh restyles without repolishing.
void setReplayStyle(QWidget* widget, const QString& sheet);

}  // namespace kvn
