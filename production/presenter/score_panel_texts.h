#pragma once
// The texts and styles of the Scoreboard Controller's side and status
// panels, made from an input's record and its sport preset. Pure; any
// thread.
#include "production/presenter/score_model.h"

#include <QString>

namespace kvn::presenter {

// The team-name label: the name upper-cased, else the short name.
QString teamLabelText(const Team& team);
// Its style: the team's colour on its text colour, with fallbacks for
// colours that do not parse (home red, away blue; dark text on light colours).
QString teamLabelStyle(const Team& team, bool home);
// "Games g   Sets s", "Sets s" or "Maps s", then "(a b ...)" of the history;
// empty when nothing applies.
QString sideSubLine(const ScoreParams& params, const SportPreset& preset, bool home);
// Basketball and Generic score with +1/+2/+3/−1; the other sports with two.
bool fourScoreButtons(const ScoreParams& params);
QString firstScoreButtonText(const ScoreParams& params, const SportPreset& preset);
// The game clock's style: red at or below 0 counting down, green running,
// else white; the border green while running.
QString clockDisplayStyle(bool countDown, double clockMs, bool running);
// The period label's style in the input's accent (the default accent when
// it does not parse).
QString periodLabelStyle(const ScoreParams& params);
// "Basketball  ·  Bug  ·  4 × 10:00 count down", "...  ·  best of 3".
QString controllerInfoLine(const ScoreParams& params, const SportPreset& preset);

}  // namespace kvn::presenter
