#pragma once
// The Scoreboard Controller: the operator's desk for one Scoreboard input
// (both teams' scores and counters, the clocks, period, possession and added
// time, the sport and layout, a live preview and a keyboard map). Every
// control sends a Scoreboard function with the input as Input, so the window
// changes nothing itself; only Add Scoreboard makes an input. At most one
// window. GUI thread.
#include <QString>

#include <string>

namespace kvn {
class Engine;
}

namespace kvn::presenter {

class Scoreboards;

// Builds the window on first use, controls the input of `inputKey` when it
// names a Scoreboard (an empty key keeps the current one), then shows,
// raises and focuses it.
void openScoreController(Engine& engine, Scoreboards& boards, const std::string& inputKey);

// Runs a Scoreboard function on an input; a refusal shows as a 2.5 s toast
// and gives false.
bool runScoreFunction(Engine& engine, const std::string& name, const std::string& key, const std::string& value = {});

// What the window's status refresh shows of an input's clocks now.
struct ScoreReadout {
    QString clockText;
    QString clockStyle;
    bool running = false;
    QString shotText;
};
// Brings the input's clocks in line with its parameters and reads them.
// Ten times a second while the window shows.
ScoreReadout scoreReadout(Scoreboards& boards, const std::string& inputKey);

}  // namespace kvn::presenter
