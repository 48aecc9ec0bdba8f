// Input triggers: the calls they run, delays, title countdowns, playback
// times, level crossings, and triggers that remove inputs while they run.
#include "engine/time_text.h"
#include "engine_fixture.h"
#include "engine_test_tools.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cmath>

namespace kvn::test {
namespace {

TEST(TriggerTimeText, MinutesAndHoursBeforeSecondsAndNothingElse)
{
    // Reading stops at the first character that doesn't fit: "12abc" is 12 s, "1,5" is 1 s and
    // "0x10" is 0. An empty text is 0, but a part with no number in it, as in "1:" or "1:x", makes
    // the whole text no time.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"", 0.0},         {"90", 90000.0},     {"1:30", 90000.0},  {"0:01:30", 90000.0}, {"2.5", 2500.0},
        {" -1", -1000.0},  {"1e1", 10000.0},    {"12abc", 12000.0}, {"1,5", 1000.0},      {".5", 500.0},
        {"abc", std::nullopt}, {"1:x", std::nullopt}, {"1:", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"0x10", 0.0},
    };
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(readLenientTimeText(text), ms) << text;
    // 400 nines exceed the largest double, about 1.8e308.
    EXPECT_EQ(readLenientTimeText(std::string(400, '9')), std::nullopt);  // not finite
    // The plain reader has no way to say "not a time", so it gives 0 where the lenient one gives
    // nothing.
    EXPECT_EQ(parseTimeText("abc"), 0.0);
}

// Most tests call the trigger checks directly with times, positions or levels of their own, so the
// engine isn't started here; the last test starts it to go through tick().
class Triggers : public EngineFixture {
protected:
    void SetUp() override { owner = addInput("Video", "Owner"); }

    void add(const InputTrigger& trigger) { addTrigger(store, owner, trigger); }
    // The Duration of every noted call: the tests tag their entries with it.
    std::vector<std::string> durations() const
    {
        std::vector<std::string> tags;
        for (const FunctionCall& call : notes.calls)
            tags.push_back(call.param("Duration"));
        return tags;
    }
    // The value of a time trigger is the time itself, so the tag travels in the duration and comes
    // back as text: tag 4 reads "4".
    InputTrigger tagged(const std::string& event, const std::string& value, int tag)
    {
        InputTrigger trigger = makeTrigger(event, "Note", value);
        trigger.duration = tag;
        return trigger;
    }

    std::string owner;
    CallNotes notes;
};

using Tags = std::vector<std::string>;

// A trigger a caller from elsewhere stored writes only where that caller
// may: the gate refuses its step as it refuses that caller's own call,
// and this user's trigger writes where its user chose.
TEST_F(Triggers, ATriggerRunsAsWhoStoredIt)
{
    // The function's lambda writes to this list, so it is declared before `writer` and outlives
    // it.
    std::vector<std::string> written;
    // The function only notes the path and writes no file. `files` is what tells the gate that the
    // value names a file to be written.
    const ScopedFunctions writer{{{.name = "NoteWrite",
                                   .params = {FunctionParam::Value},
                                   .runCall = [&written](const FunctionCall& call) { written.push_back(call.value()); },
                                   .files = valueFileWritten}}};
    const std::string file = kvn::test::freshFolder("trigger-writes").toStdString() + "/x.kavr";
    add(InputTrigger{.trigger = "OnCompletion", .function = "NoteWrite", .value = file,
                     .storedBy = Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"}});
    // The same entry but for `storedBy`, so nothing else can account for a different outcome.
    add(InputTrigger{.trigger = "OnCompletion", .function = "NoteWrite", .value = file});
    engine->triggers().fireTriggers(owner, "OnCompletion");
    EXPECT_EQ(written, std::vector<std::string>{file}) << "the LAN's trigger is refused, this user's runs";
}

TEST_F(Triggers, EachEntryBecomesACallOfItsOwn)
{
    const std::string other = addInput("Video", "Other");
    add(makeTrigger("OnCompletion", "Note", "self", "Self"));
    add(makeTrigger("OnCompletion", "Note", "", ""));
    add(makeTrigger("OnCompletion", "Note", "spaced", "Self "));
    add(makeTrigger("OnCompletion", "Note", "other", "Other"));
    // The fraction of the duration is cut off, not rounded, and mix 2 goes out one lower, as "1".
    add(InputTrigger{.trigger = "OnCompletion", .function = "Note", .duration = 1500.7, .value = "long", .mix = 2});
    add(InputTrigger{.trigger = "OnCompletion", .function = "Note", .value = "off", .enabled = false});
    add(makeTrigger("OnCompletionLater", "Note", "other event"));
    engine->triggers().fireTriggers(owner, "OnCompletion");
    engine->triggers().fireTriggers("no such key", "OnCompletion");

    // Seven entries, less the disabled one and the one for the other event. The key that names no
    // input adds nothing.
    ASSERT_EQ(notes.calls.size(), 5u);
    const auto call = [&](std::size_t i) { return notes.calls[i].params; };
    // The whole map is compared, so a parameter the entry doesn't set, such as Duration, may not
    // turn up as an empty or zero one.
    EXPECT_EQ(call(0), (std::map<std::string, std::string, std::less<>>{
                           {"Function", "Note"}, {"Input", owner}, {"Value", "self"}}));
    // An empty input name stands for the owner, as "Self" does, and an empty value is left out.
    EXPECT_EQ(call(1), (std::map<std::string, std::string, std::less<>>{{"Function", "Note"}, {"Input", owner}}));
    EXPECT_EQ(notes.calls[2].input(), "Self ");  // passed on as written: it names no input
    EXPECT_EQ(notes.calls[3].input(), other);
    EXPECT_EQ(notes.calls[4].param("Duration"), "1500");
    EXPECT_EQ(notes.calls[4].param("Mix"), "1");
    EXPECT_FALSE(notes.calls[0].params.contains("Mix"));
}

TEST_F(Triggers, HeldTriggersOfAPresetFromElsewhereRunNothingUntilAllowed)
{
    add(makeTrigger("OnCompletion", "Note", "held"));
    add(tagged("OnAudioMeterDB18", "", 18));
    store.patch([&](ProductionState& show) { show.inputs.back().triggersHeld = true; }, true);
    engine->triggers().fireTriggers(owner, "OnCompletion");
    // Silence, then full level: a crossing that would fire the -18 dB entry if the triggers
    // weren't held.
    engine->triggers().checkAudioTriggers(owner, 0.0f);
    engine->triggers().checkAudioTriggers(owner, 1.0f);
    EXPECT_TRUE(notes.calls.empty());
    store.patch([&](ProductionState& show) { show.inputs.back().triggersHeld = false; }, true);
    engine->triggers().fireTriggers(owner, "OnCompletion");
    // One call, from the second firing alone: what came while the triggers were held is dropped,
    // not kept for later.
    EXPECT_EQ(notes.calls.size(), 1u);
}

TEST_F(Triggers, ADelayedEntryRunsLaterOnTheGuiThread)
{
    InputTrigger later = makeTrigger("OnCompletion", "Note", "later");
    later.delay = 5;
    add(later);
    add(makeTrigger("OnCompletion", "Note", "now"));
    engine->triggers().fireTriggers(owner, "OnCompletion");
    // Nothing has processed events yet, so the delayed entry can't have run, although it stands
    // first in the list.
    EXPECT_EQ(notes.values, std::vector<std::string>{"now"});
    QElapsedTimer waited;
    waited.start();
    // The delayed call needs this thread's event loop. The limit of 5 s turns a call that never
    // comes into a failed comparison instead of a hang.
    while (notes.values.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(notes.values, (std::vector<std::string>{"now", "later"}));
}

TEST_F(Triggers, CountdownTimesFireOnceAndCompletionOncePerRun)
{
    input(owner).gt = TitleState{.countdown = {.duration = 60000, .running = true}};
    add(tagged("OnCountdownRemaining", "0:10", 1));
    add(tagged("OnCountdownRemaining", "0:10", 2));
    add(tagged("OnCountdownRemaining", "0:05", 3));
    add(tagged("OnCountdownTime", "abc", 4));  // not a time: at once
    add(tagged("OnCountdownCompleted", "", 5));
    LogCapture log;
    const auto check = [&](double now) { engine->triggers().checkCountdown(owner, now); };

    // "abc" reads as 0, a time already passed at the first check.
    check(1000);
    EXPECT_EQ(durations(), Tags{"4"});
    // 10001 ms remain, one too many; at 50000 exactly 10000 remain and both entries for 0:10 fire.
    check(49999);
    check(50000);
    EXPECT_EQ(durations(), (Tags{"4", "1", "2"}));
    check(55000);
    check(60000);
    check(61000);
    EXPECT_EQ(durations(), (Tags{"4", "1", "2", "3", "5"}));
    const std::string warning = "Trigger OnCountdownTime of input " + std::to_string(input(owner).number) +
                                " \"Owner\": \"abc\" is not a time, read as 0";
    // Six checks have read the bad text by now, yet the warning is logged once.
    EXPECT_EQ(log.count(warning), 1);

    // Stopped and run again: only the completion comes back.
    input(owner).gt->countdown.running = false;
    // This check has to see the countdown stopped; that is what lets the completion fire again.
    check(62000);
    input(owner).gt->countdown = {.duration = 60000, .running = true, .startedAt = 100000};
    // 60 s after the new start. Nothing remains, so 0:10 and 0:05 are passed again too, but they
    // have already fired and stay quiet.
    check(160000);
    EXPECT_EQ(durations(), (Tags{"4", "1", "2", "3", "5", "5"}));

    // Counting up never completes.
    input(owner).gt->countdown.reverse = true;
    input(owner).gt->countdown.running = false;
    check(170000);
    input(owner).gt->countdown.running = true;
    // 400 s after the start, far past the 60 s duration, and still no completion.
    check(500000);
    EXPECT_EQ(notes.calls.size(), 6u);
}

TEST_F(Triggers, PlaybackTimesFireWhenThePositionPassesThemWhilePlaying)
{
    add(tagged("OnPlaybackRemaining", "5", 1));
    add(tagged("OnPlaybackTime", "0:30", 2));
    add(tagged("OnPlaybackTime", "0:30", 3));  // runs with the one above, once
    add(tagged("OnPlaybackTime", "abc", 4));
    InputState& clip = input(owner);
    clip.duration = 60000;
    clip.state = "Running";
    const auto at = [&](double position) {
        input(owner).position = position;
        engine->triggers().checkPlaybackTriggers(owner);
    };
    at(0);  // "abc" reads as 0
    at(29000);
    // Passing 30000 between two checks is enough; no check has to land on it.
    at(31000);
    EXPECT_EQ(durations(), (Tags{"4", "2", "3"}));
    // 5 s remaining of 60 is position 55000.
    at(55500);
    at(1000);  // it looped: every time passed again fires again
    at(56000);
    // After the loop one step passes both 55000 and 30000, and the entries fire in list order, 1
    // before 2 and 3, not in order of time. Tag 4 doesn't return: its time, 0, is still behind
    // position 1000.
    EXPECT_EQ(durations(), (Tags{"4", "2", "3", "1", "1", "2", "3"}));

    input(owner).state = "Paused";
    at(0);
    at(59000);
    // Paused, the position runs past every time and nothing fires.
    EXPECT_EQ(notes.calls.size(), 7u);

    input(owner).state = "Running";
    engine->sources().restart(owner);  // re-arms the times from the start
    at(0);
    EXPECT_EQ(durations().back(), "4");
}

TEST_F(Triggers, LevelTriggersFireOnUpwardCrossings)
{
    add(makeTrigger("OnAudioMeterDB6", "Note", "6"));
    add(makeTrigger("OnAudioMeterDB12", "Note", "12"));
    add(makeTrigger("OnAudioMeterDB18", "Note", "18"));
    // Decibels to the linear level the check takes: -7 dB is 0.447, just below the 0.501 of -6 dB.
    const auto level = [&](double db) { engine->triggers().checkAudioTriggers(owner, float(std::pow(10.0, db / 20))); };
    level(-7);  // from nothing: above -12 and -18
    EXPECT_EQ(notes.values, (std::vector<std::string>{"12", "18"}));
    level(-5);
    level(-7);
    level(-5);
    // Only the -6 dB entry fires again. At -7 dB the level never fell below -12 or -18, so those
    // two had no new crossing.
    EXPECT_EQ(notes.values, (std::vector<std::string>{"12", "18", "6", "6"}));
    // Silence has no decibel value, so 0 is passed directly. From there full level crosses all
    // three marks at once.
    engine->triggers().checkAudioTriggers(owner, 0);
    engine->triggers().checkAudioTriggers(owner, 1);
    EXPECT_EQ(notes.values, (std::vector<std::string>{"12", "18", "6", "6", "6", "12", "18"}));
}

TEST_F(Triggers, ATriggerThatRemovesItsOwnInputEndsCleanly)
{
    // A function that removes the input its Input names.
    const ScopedFunctions remove({{.name = "Remove", .runCall = [&](const FunctionCall& call) {
        // This destroys the input whose triggers are being run and shifts those behind it, so the
        // run can't rely on a reference into the list.
        store.patch([&](ProductionState& show) { std::erase_if(show.inputs, [&](const InputState& i) { return i.key == call.input(); }); },
                    true);
        store.renumberInputs();
    }}});
    const std::string after = addInput("Video", "After");
    for (const std::string& key : {owner, after}) {
        // Remove comes first, so the two entries after it run with an input that is already gone.
        addTrigger(store, key, makeTrigger("OnPlaybackTime", "Remove", "1"));
        addTrigger(store, key, makeTrigger("OnPlaybackTime", "Effect1", "1"));
        addTrigger(store, key, makeTrigger("OnPlaybackTime", "Note", "1"));
    }
    start();
    settle();
    // The fake sources exist only after start() and settle(). Position 2000 is past the triggers'
    // 1 s.
    for (const std::string& key : {owner, after}) {
        fake(key)->playing = true;
        fake(key)->positionMs = 2000;
        fake(key)->durationMs = 60000;
    }
    LogCapture log;
    engine->tick(20);
    // A second tick, after which the counts below must still show one run for each input.
    engine->tick(40);
    EXPECT_EQ(store.state.inputs.size(), 2u);  // only the two Blank inputs of the default show are left
    EXPECT_EQ(log.count("function \"Effect1\" failed: Input not found"), 2);
    // Note runs although its input is gone; Effect1 looks the input up and fails, once for each of
    // the two.
    EXPECT_EQ(notes.calls.size(), 2u);
    // Lets the change reach the sources of the removed inputs while `remove` and `log` still
    // exist.
    settle();
}

}  // namespace
}  // namespace kvn::test
