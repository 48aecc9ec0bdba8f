// The palette's matcher and query splitter on the worked examples.
#include "ui/palette/fuzzy_match.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// Checks fuzzyMatch, fuzzyMatchAll and splitQuery against fixed inputs and results. splitQuery
// turns typed text into terms, fuzzyMatchAll matches the terms against one text, and its score is
// the sum of what fuzzyMatch gives the terms alone. Positions are zero-based character indexes,
// listed in rising order.
TEST(FuzzyMatch, ScoresWordStartsRunsAndWholeTexts)
{
    // The query "abc" falls from 204.55 to 124.4 when the text has one letter left over, so
    // covering the whole text counts. Letters must appear in query order, which is why "ba" fails
    // in "abc".
    const struct {
        const char* query;
        QString text;
        bool matched;
        double score;
        std::vector<int> positions;
    } cases[] = {
        {"fb", QStringLiteral("FadeToBlack"), true, 38.35, {0, 6}},
        {"abc", QStringLiteral("abc"), true, 204.55, {0, 1, 2}},
        {"abc", QStringLiteral("abcd"), true, 124.4, {0, 1, 2}},
        {"", QStringLiteral("anything"), true, 0, {}},
        {"abcd", QStringLiteral("abc"), false, 0, {}},
        {"ba", QStringLiteral("abc"), false, 0, {}},
        {"z", QString(160, QLatin1Char('a')) + QLatin1Char('z'), false, 0, {}},  // beyond the 160th
    };
    for (const auto& each : cases) {
        const FuzzyMatch got = fuzzyMatch(QString::fromUtf8(each.query), each.text);
        SCOPED_TRACE(std::string(each.query) + " in " + each.text.left(20).toStdString());
        EXPECT_EQ(got.matched, each.matched);
        EXPECT_NEAR(got.score, each.score, 1e-9);
        EXPECT_EQ(got.positions, each.positions);
    }
    // A run at a word start beats letters scattered through the text.
    EXPECT_GT(fuzzyMatch(QStringLiteral("cut"), QStringLiteral("Cut")).score,
              fuzzyMatch(QStringLiteral("cut"), QStringLiteral("ColourCorrectionToggle")).score);
}

TEST(FuzzyMatch, AllTermsMustMatchAndTheirPositionsJoin)
{
    const FuzzyMatch both = fuzzyMatchAll({QStringLiteral("fade"), QStringLiteral("bl")}, QStringLiteral("FadeToBlack"));
    EXPECT_TRUE(both.matched);
    EXPECT_EQ(both.positions, (std::vector<int>{0, 1, 2, 3, 6, 7}));
    EXPECT_NEAR(both.score, fuzzyMatch(QStringLiteral("fade"), QStringLiteral("FadeToBlack")).score +
                                fuzzyMatch(QStringLiteral("bl"), QStringLiteral("FadeToBlack")).score,
                1e-9);
    // Both terms claim indexes 0 and 1; the joined list is a sorted union, so {0, 1} and {0, 1, 2}
    // give {0, 1, 2}.
    const FuzzyMatch overlap = fuzzyMatchAll({QStringLiteral("fa"), QStringLiteral("fad")}, QStringLiteral("Fade"));
    EXPECT_EQ(overlap.positions, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(fuzzyMatchAll({QStringLiteral("fade"), QStringLiteral("x")}, QStringLiteral("FadeToBlack")).matched);
    // Blanks split into no terms, and with no term to fail the match holds with score 0.
    const FuzzyMatch none = fuzzyMatchAll(splitQuery(QStringLiteral("   ")), QStringLiteral("Cut"));
    EXPECT_TRUE(none.matched);
    EXPECT_EQ(none.score, 0);
}

TEST(FuzzyMatch, SplitQueryGroupsQuotedBlanks)
{
    // Quotes group blanks without ending a term, so a"b c"d stays one term. An empty pair still
    // yields one empty term, while blanks alone yield none.
    const struct {
        const char* typed;
        QStringList terms;
    } cases[] = {
        {"fade \"to black\"", {QStringLiteral("fade"), QStringLiteral("to black")}},
        {"\"\"", {QString()}},
        {"  cut   3 ", {QStringLiteral("cut"), QStringLiteral("3")}},
        {"   ", {}},
        {"a\"b c\"d", {QStringLiteral("ab cd")}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(splitQuery(QString::fromUtf8(each.typed)), each.terms) << each.typed;
}

}  // namespace
}  // namespace kvn
