#pragma once
// The Scoreboard's two editing surfaces: the "Scoreboard" tab of the Input
// Settings window (rules, teams and the look form, every edit straight to
// the store) and the "Scoreboard" page of the Add Input dialog (a record of
// its own until OK, with a still preview and the rules summary). GUI thread.
#include "app/input_pages.h"
#include "sources/generated/params.h"

#include <QString>

#include <string>

class QWidget;

namespace kvn {
class Engine;
}

namespace kvn::presenter {

class Scoreboards;
struct ScoreParams;

// The fourteen look and display fields of the tab's form.
const gen::Schema& scoreboardLookFields();

// The tab for the input of `inputKey` (which need not exist yet); no parent.
QWidget* scoreboardSettingsTab(Engine& engine, Scoreboards& boards, const std::string& inputKey);

// The Add Input page; `result` makes one "Scoreboard - <sport>" input.
QWidget* scoreboardInputPage(InputPageMaker& result);

// What the page's preview draws: `params` with sample scores of its sport
// when both scores are 0, so that it shows a game in progress.
ScoreParams previewSample(const ScoreParams& params);
// The page's rules summary as rich text, one "<br>"-ended line an item.
QString rulesSummary(const ScoreParams& params);

}  // namespace kvn::presenter
