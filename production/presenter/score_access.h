#pragma once
// What other modules (Scoreboard OCR) use of the Scoreboard inputs: their
// parameters, changed only through editScore, and their clocks, on the
// process's scoreboards that the presenter module makes at its init.
// Without them (a program or test that has not installed any) every call
// does nothing and clockState reads zeros. GUI thread.
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_model.h"

#include <functional>
#include <string>

namespace kvn::presenter {

// The scoreboards the calls below act on; the presenter module's init (or a
// test) installs them. Null takes them out.
void setProcessScoreboards(Scoreboards* boards);

void editScore(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural);
ClockState clockState(const std::string& key);
void setClock(const std::string& key, double ms);
void clockStart(const std::string& key);
void clockStop(const std::string& key);
void setShotClock(const std::string& key, double ms);

}  // namespace kvn::presenter
