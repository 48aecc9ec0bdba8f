// The Scoreboard Controller's panel texts and styles by sport and record.
#include "production/presenter/score_panel_texts.h"

#include <gtest/gtest.h>

namespace kvn::presenter {
namespace {

TEST(ScorePanelTexts, ScoreButtonsBySport)
{
    // The flag tells whether the sport gets four score buttons, and the text is that of the first
    // button.
    const struct {
        const char* sport;
        bool four;
        const char* first;
    } cases[] = {
        {"Generic", true, "+1"},          {"Basketball", true, "+1"},       {"Football", false, "Goal  +1"},
        {"Ice Hockey", false, "Goal  +1"}, {"Volleyball", false, "Point  +1"}, {"Tennis", false, "Point"},
        {"Handball", false, "Goal  +1"},  {"Esports", false, "Round  +1"},
    };
    for (const auto& c : cases) {
        const ScoreParams params = defaultScoreParams(c.sport);
        EXPECT_EQ(fourScoreButtons(params), c.four) << c.sport;
        // Tennis has no "+1" because a point there moves through 15, 30 and 40.
        EXPECT_EQ(firstScoreButtonText(params, sportPreset(params)), c.first) << c.sport;
    }
}

TEST(ScorePanelTexts, SubLineWithSetHistory)
{
    ScoreParams volley = defaultScoreParams("Volleyball");
    volley.home.sets = 1;
    volley.away.sets = 1;
    volley.history = {{25, 20}, {18, 25}};
    EXPECT_EQ(sideSubLine(volley, sportPreset(volley), true), "Sets 1   (25 18)");
    EXPECT_EQ(sideSubLine(volley, sportPreset(volley), false), "Sets 1   (20 25)");

    ScoreParams tennis = defaultScoreParams("Tennis");
    // Tennis shows games before sets, and with no finished set the brackets are left out
    // altogether.
    tennis.home.games = 3;
    EXPECT_EQ(sideSubLine(tennis, sportPreset(tennis), true), "Games 3   Sets 0");
    ScoreParams esports = defaultScoreParams("Esports");
    EXPECT_EQ(sideSubLine(esports, sportPreset(esports), false), "Maps 0");
    ScoreParams basket = defaultScoreParams("Basketball");
    basket.history = {{1, 2}};  // no sets in basketball: the history is not shown
    EXPECT_EQ(sideSubLine(basket, sportPreset(basket), true), "");
}

TEST(ScorePanelTexts, TeamLabelColoursAndFallbacks)
{
    Team team;
    // With an empty name the short name takes its place. Both are shown in upper case.
    team.name = "";
    team.shortName = "lak";
    EXPECT_EQ(teamLabelText(team), "LAK");
    team.name = "Lakers";
    EXPECT_EQ(teamLabelText(team), "LAKERS");

    // Builds a team from just the two colours, so the other fields cannot affect the style.
    const auto style = [](const char* colour, const char* text, bool home) {
        Team t;
        t.colour = colour;
        t.textColour = text;
        return teamLabelStyle(t, home).toStdString();
    };
    const std::string prefix = "font-size:20px;font-weight:800;padding:4px;";
    // "#12" is no valid colour, so each side falls back to its own background, red for home and
    // blue for away, with white text in place of "bad".
    EXPECT_EQ(style("#12", "bad", true), prefix + "background:#c62828;color:#ffffff;");
    EXPECT_EQ(style("#12", "bad", false), prefix + "background:#1565c0;color:#ffffff;");
    EXPECT_EQ(style("#FFF5A0", "", true), prefix + "background:#fff5a0;color:#101418;");  // light: dark text
    // A three-digit colour is valid and is written out in full: #0F0 becomes #00ff00.
    EXPECT_EQ(style("#202020", "#0F0", true), prefix + "background:#202020;color:#00ff00;");
}

TEST(ScorePanelTexts, ClockColours)
{
    const auto colour = [](bool countDown, double ms, bool running) {
        const QString s = clockDisplayStyle(countDown, ms, running);
        // Cuts seven characters, a # and six digits, after the first "color:" and the first "solid
        // ". The text colour must therefore stay the first match in the style string.
        return s.mid(s.indexOf("color:") + 6, 7) + " " + s.mid(s.indexOf("solid ") + 6, 7);
    };
    // Red marks a countdown that has reached zero, running or not. A clock counting up is at zero
    // when it starts, so it never gets red there. The border depends only on whether the clock
    // runs.
    EXPECT_EQ(colour(true, 0, true), "#FF3B30 #189618");
    EXPECT_EQ(colour(true, 0, false), "#FF3B30 #2A323B");
    EXPECT_EQ(colour(false, 0, false), "#FFFFFF #2A323B");
    EXPECT_EQ(colour(false, 0, true), "#7CFC7C #189618");
    EXPECT_EQ(colour(true, 5000, false), "#FFFFFF #2A323B");
}

TEST(ScorePanelTexts, InfoLineAndPeriodAccent)
{
    ScoreParams basket = defaultScoreParams("Basketball");
    // Turned round from the preset, so the line must follow the record and not the sport.
    basket.countDown = false;
    EXPECT_EQ(controllerInfoLine(basket, sportPreset(basket)),
              "Basketball  ·  " + layoutName(basket.layout) + "  ·  4 × " + clockText(basket.lengthMs, true, false) +
                  " count up");
    // Tennis has no clock to describe, so the line ends with the number of sets instead.
    const ScoreParams tennis = defaultScoreParams("Tennis");
    EXPECT_TRUE(controllerInfoLine(tennis, sportPreset(tennis)).endsWith("  ·  best of 3"));

    // An accent that is no colour gives the default amber, so the label keeps a valid style.
    basket.accent = "nonsense";
    EXPECT_EQ(periodLabelStyle(basket), "font-size:22px;font-weight:800;color:#f5b400;");
    basket.accent = "#00ff00";
    EXPECT_EQ(periodLabelStyle(basket), "font-size:22px;font-weight:800;color:#00ff00;");
}

}  // namespace
}  // namespace kvn::presenter
