// The scroll position on a driven clock: the countdown, the end, jumps,
// the speed, the position written back and its carry-over to new layouts.
#include "prompt_fixture.h"

#include "production/presenter/prompt_layout.h"

namespace kvn::presenter {

namespace {

TEST_F(PromptTest, CountdownThenOneLineASecond)
{
    prompters.syncPromptRt("tp", params());
    prompters.play("tp");
    EXPECT_TRUE(prompters.now("tp").playing);
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 3000);
    advance(2999);
    EXPECT_DOUBLE_EQ(pos(), 0);
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 1);
    advance(1);
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 0);
    advance(2000);
    EXPECT_DOUBLE_EQ(pos(), 2);
    // A jump cancels nothing but the countdown: playing goes on from the new line.
    prompters.top("tp");
    prompters.play("tp");
    prompters.goTo("tp", 1);
    advance(1000);
    EXPECT_DOUBLE_EQ(pos(), 2);
}

TEST_F(PromptTest, TheEndOfTheScript)
{
    const int last = prompters.layoutFor("tp")->maxLine;
    prompters.goTo("tp", last - 0.5);
    prompters.play("tp");
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 0);  // not from the top
    advance(1000);
    EXPECT_DOUBLE_EQ(pos(), last);
    const int rev = params().posRev;
    const auto revision = store.revision();
    prompters.stopAtEnd("tp");
    EXPECT_TRUE(prompters.now("tp").playing);  // paused on the next turn, not inside the tick
    pump();
    EXPECT_FALSE(prompters.now("tp").playing);
    EXPECT_EQ(params().pos, last);
    EXPECT_EQ(params().posRev, rev + 1);
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_GT(store.revision(), revision);  // for the Last Preset

    prompters.play("tp");  // at the end: from the top again, with the countdown
    EXPECT_DOUBLE_EQ(pos(), 0);
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 3000);
}

TEST_F(PromptTest, BackwardsAndStandingStill)
{
    prompters.speed("tp", -30);
    prompters.play("tp");
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 0);
    prompters.stopAtEnd("tp");
    pump();
    EXPECT_FALSE(prompters.now("tp").playing);

    prompters.speed("tp", 0);
    prompters.play("tp");
    EXPECT_DOUBLE_EQ(prompters.now("tp").countdownMs, 0);
    advance(60000);
    prompters.stopAtEnd("tp");
    pump();
    EXPECT_TRUE(prompters.now("tp").playing);

    prompters.speed("tp", 900);
    EXPECT_EQ(params().speed, 600);
    prompters.speed("tp", -900);
    EXPECT_EQ(prompters.now("tp").speed, -600);
}

TEST_F(PromptTest, SpeedDuringTheCountdown)
{
    prompters.play("tp");
    advance(1000);
    prompters.speed("tp", 120);
    advance(2000);
    EXPECT_DOUBLE_EQ(pos(), 0);
    advance(1000);
    EXPECT_DOUBLE_EQ(pos(), 2);
}

TEST_F(PromptTest, PersistingThePosition)
{
    const int rev = params().posRev;
    const auto revision = store.revision();
    prompters.pause("tp");  // not playing: nothing written
    EXPECT_EQ(params().posRev, rev);
    EXPECT_EQ(store.revision(), revision);
    prompters.goTo("tp", 2.3456);
    EXPECT_DOUBLE_EQ(params().pos, 2.346);
    EXPECT_EQ(params().posRev, rev + 1);
    prompters.syncPromptRt("tp", params());  // its own write is no jump
    EXPECT_DOUBLE_EQ(pos(), 2.3456);
    prompters.top("tp");
    EXPECT_EQ(params().posRev, rev + 2);

    // A position written elsewhere (a preset) is taken over.
    prompters.editPrompter("tp", [](PrompterParams& p) { p.pos = 4; p.posRev += 5; }, false);
    prompters.syncPromptRt("tp", params());
    EXPECT_DOUBLE_EQ(pos(), 4);
}

TEST_F(PromptTest, SectionSteps)
{
    const std::vector<int> starts = prompters.layoutFor("tp")->sectionStarts;
    ASSERT_EQ(starts.size(), 4u);
    prompters.goTo("tp", starts[2] + 0.4);
    prompters.section("tp", -1);
    EXPECT_DOUBLE_EQ(pos(), starts[1]);
    prompters.section("tp", 1);
    EXPECT_DOUBLE_EQ(pos(), starts[2]);
    prompters.goTo("tp", starts[3]);
    prompters.section("tp", 1);
    EXPECT_DOUBLE_EQ(pos(), prompters.layoutFor("tp")->maxLine);
    prompters.goTo("tp", 0.2);
    prompters.section("tp", -1);
    EXPECT_DOUBLE_EQ(pos(), 0);
}

// A script of three long paragraphs, so that a font size change rewraps them.
const std::string kLong = std::string(40, 'x') + " " + [] {
    std::string words;
    for (int i = 0; i < 120; ++i)
        words += "word" + std::to_string(i) + " ";
    return words;
}();

TEST_F(PromptTest, ARelayoutKeepsTheReadersPlace)
{
    edit([](PrompterParams& p) { p.text = "# Head\n" + kLong + "\n" + kLong; });
    const auto before = prompters.layoutFor("tp");
    const ParagraphSpan para = before->paragraphs[2];
    ASSERT_GT(para.count, 4);
    struct Case {
        double fraction;
    };
    for (const Case c : {Case{0.0}, Case{0.25}, Case{0.5}, Case{0.9}}) {
        edit([](PrompterParams& p) { p.size = 72; });
        prompters.goTo("tp", para.first + c.fraction * para.count);
        edit([](PrompterParams& p) { p.size = 36; });
        const ParagraphSpan now = prompters.layoutFor("tp")->paragraphs[2];
        ASSERT_LT(now.count, para.count);
        EXPECT_NEAR(pos(), now.first + c.fraction * now.count, 1e-9) << c.fraction;
    }

    // In the end marker's lines the distance from the end is kept.
    edit([](PrompterParams& p) { p.size = 72; });
    const int last = prompters.layoutFor("tp")->maxLine;
    prompters.goTo("tp", last - 0.5);
    edit([](PrompterParams& p) { p.size = 48; });
    EXPECT_DOUBLE_EQ(pos(), prompters.layoutFor("tp")->maxLine - 0.5);
}

}  // namespace

}  // namespace kvn::presenter
