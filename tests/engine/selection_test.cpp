// Putting inputs into preview and on air, stepping the preview, the
// category filter and each input's GO action.
#include "engine_fixture.h"
#include "function_test_calls.h"
#include "support/test_functions.h"

namespace kvn::test {
namespace {

// A show of exactly five Video inputs, titled One to Five, with nothing in preview or on air.
// Tests address them by title or number and compare the result with their keys.
class Selection : public EngineFixture {
protected:
    using Params = std::map<std::string, std::string>;

    void SetUp() override
    {
        // The inputs a new store comes with are removed so that the numbers start at 1, and
        // preview and programme are reset so that they do not name inputs that are gone.
        store.state.inputs.clear();
        store.state.preview.reset();
        store.state.active.reset();
        for (const char* title : {"One", "Two", "Three", "Four", "Five"})
            keys.push_back(addInput("Video", title));
        start();
    }

    // An empty mix sends no Mix parameter at all. Passing "  " is therefore a different case: the
    // parameter is there but blank.
    std::string run(const std::string& function, const std::string& target = {}, const std::string& value = {},
                    const std::string& mix = {})
    {
        return engine->execute(functionCall(function, target, value, mix.empty() ? Params{} : Params{{"Mix", mix}}));
    }

    // The number of the main mix's preview input, 0 for none.
    int previewNumber()
    {
        // A preview key that no input has gives 0 as well, the same as no preview.
        const InputState* shown = store.state.preview ? store.inputByKey(*store.state.preview) : nullptr;
        return shown ? shown->number : 0;
    }

    // In the order of the show: input number n has keys[n - 1].
    std::vector<std::string> keys;
};

TEST_F(Selection, PreviewStepsWrapAroundTheList)
{
    // Stepping wraps at both ends: from 5 next is 1, from 1 previous is 5. With no preview the
    // results fit a position just before the first, index -1: next gives index 0, number 1, and
    // previous gives -2, which wraps around five to index 3, number 4.
    const struct {
        int preview;  // 0: none
        const char* function;
        int expected;
    } cases[] = {{3, "PreviewInputNext", 4}, {3, "PreviewInputPrevious", 2}, {5, "PreviewInputNext", 1},
                 {1, "PreviewInputPrevious", 5}, {0, "PreviewInputNext", 1}, {0, "PreviewInputPrevious", 4}};
    for (const auto& c : cases) {
        // Written straight into the state, so no case depends on the result of the one before.
        store.state.preview = c.preview ? std::optional(keys[std::size_t(c.preview - 1)]) : std::nullopt;
        run(c.function);
        EXPECT_EQ(previewNumber(), c.expected) << c.function << " from " << c.preview;
    }
    // A preview key that names nothing counts as none.
    store.state.preview = "gone";
    run("PreviewInputNext");
    EXPECT_EQ(previewNumber(), 1);
}

TEST_F(Selection, PreviewAndProgrammeOfTheChosenMix)
{
    const std::string mix1 = engine->inputList().addInput("Mix", {}, {}).key;
    const std::string mix2 = engine->inputList().addInput("Mix", {}, {}).key;
    store.state.preview.reset();  // the first input of the show went to both
    store.state.active.reset();
    // The mix number counts Mix inputs only, not places in the show: "2" means mix2, although five
    // Video inputs stand before the two mixes.
    run("PreviewInput", "Two", {}, "2");  // the second Mix input
    EXPECT_EQ(input(mix2).mix->preview, keys[1]);
    EXPECT_FALSE(input(mix1).mix->preview);
    EXPECT_FALSE(store.state.preview);
    run("PreviewInput", "Three", {}, "  ");  // empty: the main mix
    EXPECT_EQ(store.state.preview, keys[2]);
    run("PreviewInput", "Four", {}, "9");  // no ninth Mix input: the main mix
    EXPECT_EQ(store.state.preview, keys[3]);

    // The target may be a number as well as a title: "5" is the input called Five.
    run("ActiveInput", "5");
    EXPECT_EQ(store.state.active, keys[4]);
    run("ActiveInput", "One", {}, "1");
    EXPECT_EQ(input(mix1).mix->active, keys[0]);
    EXPECT_EQ(store.state.active, keys[4]);

    // An unknown input fails before anything is written, so preview and programme are still what
    // the earlier calls made them.
    for (const char* function : {"PreviewInput", "ActiveInput"})
        EXPECT_EQ(failureOf(*engine, functionCall(function, "Nobody")), "Input not found") << function;
    EXPECT_EQ(store.state.active, keys[4]);
    EXPECT_EQ(store.state.preview, keys[3]);
}

TEST_F(Selection, CategoryIsBoundedAndNoProductionEdit)
{
    // Fractions are cut off, so "2.7" gives 2, and text that is no number gives 0. The limits 0
    // and 6 must be applied before the conversion to int, because converting 1e300 or nan directly
    // is undefined in C++.
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"9", 6}, {"-1", 0}, {"abc", 0}, {"3", 3}, {"2.7", 2}, {"1e300", 6}, {"nan", 0}, {"", 0}};
    for (const auto& c : cases) {
        const auto revision = store.revision();
        run("SelectCategory", {}, c.value);
        EXPECT_EQ(store.state.ui.categoryFilter, c.expected) << c.value;
        // The filter belongs to the user interface, so choosing a category must not count as a
        // change of the show.
        EXPECT_EQ(store.revision(), revision);
    }
}

TEST_F(Selection, GoRunsTheInputsOwnAction)
{
    store.state.active = keys[0];
    store.state.preview = keys[1];
    // The array counts from 0, so this is the button that the action "Transition2" names.
    store.state.transitions[1] = {.effect = "Wipe", .duration = 800};

    input(keys[2]).goAction = "Preview";
    run("GO", "Three");
    EXPECT_EQ(store.state.preview, keys[2]);
    EXPECT_EQ(store.state.active, keys[0]);

    input(keys[3]).goAction = "Cut";
    run("GO", "Four");
    EXPECT_EQ(store.state.active, keys[3]);

    input(keys[4]).goAction = "Transition2";
    run("GO", "Five");
    // Asserted because the next lines dereference the run. Four is still on air here, as the
    // transition has only begun.
    ASSERT_TRUE(engine->switcher().run("main"));
    EXPECT_EQ(engine->switcher().run("main")->effect, "Wipe");
    EXPECT_EQ(engine->switcher().run("main")->duration, 800);
    EXPECT_EQ(engine->switcher().run("main")->to, keys[4]);
    engine->switcher().setTbar("main", 0);  // the T-bar pulled back: the run ends without a switch

    // The effect of QuickPlay comes from this option and not from one of the transition buttons.
    store.settings.options.quickPlayTransition = "Zoom";
    input(keys[0]).goAction = "QuickPlay";
    run("GO", "One");
    ASSERT_TRUE(engine->switcher().run("main"));
    EXPECT_EQ(engine->switcher().run("main")->effect, "Zoom");
    EXPECT_EQ(engine->switcher().run("main")->to, keys[0]);
    // Ends this run too, since the loop below expects no run at all after each action.
    engine->switcher().setTbar("main", 0);

    // Only four buttons: other digits and letters name nothing.
    const ProductionState before = store.state;
    // "Transition12" shows that the whole ending counts: reading only its first digit would start
    // button 1. "Shortcut" does nothing here because the input names no shortcut.
    for (const char* action : {"Transition5", "Transition0", "TransitionX", "Transition", "Transition12", "Nothing",
                               "Shortcut"}) {
        input(keys[1]).goAction = action;
        run("GO", "Two");
        EXPECT_TRUE(engine->switcher().runs().empty()) << action;
        EXPECT_EQ(store.state.active, before.active) << action;
        EXPECT_EQ(store.state.preview, before.preview) << action;
    }
}

TEST_F(Selection, GoRunsTheFirstEnabledShortcutOfThatName)
{
    // Declared before the scoped function whose lambda refers to it, so it outlives that
    // registration.
    std::vector<FunctionCall> probes;
    const ScopedFunctions probe(
        {{.name = "Probe", .runCall = [&](const FunctionCall& call) { probes.push_back(call); }}});
    auto shortcut = [](std::string title, std::string value, double duration, bool disabled) {
        Shortcut s;
        s.title = std::move(title);
        s.fn = "Probe";
        s.value = std::move(value);
        s.duration = duration;
        s.disabled = disabled;
        return s;
    };
    // Three shortcuts share the title "Go". The disabled one is passed over and list order decides
    // between the other two, so "first" is the one that runs.
    store.settings.shortcuts = {shortcut("Go", "disabled", 0, true), shortcut("Go", "first", 1500.7, false),
                                shortcut("Go", "second", 0, false), shortcut("Huge", "", 1e300, false)};
    input(keys[0]).goAction = "Shortcut";
    input(keys[0]).goShortcut = "Go";
    run("GO", "One");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].value(), "first");
    // The duration is cut to whole milliseconds, not rounded: 1500.7 becomes "1500".
    EXPECT_EQ(probes[0].param("Duration"), "1500");
    // Fields the shortcut leaves empty are not sent as parameters, here its input and further down
    // its value.
    EXPECT_FALSE(probes[0].params.count("Input"));

    input(keys[0]).goShortcut = "Huge";
    run("GO", "One");
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[1].param("Duration").size(), 301u);  // every digit, no exponent
    EXPECT_FALSE(probes[1].params.count("Value"));

    // A shortcut that runs GO on its own input again stops at the nesting cap.
    store.settings.shortcuts = {Shortcut{.id = "Loop", .fn = "GO", .input = "One"}};
    // This shortcut has no title, so it is found by its id. The input's action is still
    // "Shortcut", so each GO runs the shortcut, which calls GO on the same input again until the
    // cap raises the error.
    input(keys[0]).goShortcut = "Loop";
    EXPECT_EQ(failureOf(*engine, functionCall("GO", "One")), "Function calls nested too deeply: GO");
    // Right after the cap was hit, a new call gets its own ordinary error and not the one about
    // nesting.
    EXPECT_EQ(failureOf(*engine, functionCall("GO", "Nobody")), "Input not found");
}

}  // namespace
}  // namespace kvn::test
