// The Prompter functions: what each changes, each refusal (which changes
// nothing) and the input a call lands on.
#include "prompt_fixture.h"

#include "production/presenter/prompt_layout.h"

#include <QFile>
#include <QTemporaryDir>

namespace kvn::presenter {

namespace {

// Sends each function by name through the fixture's run, which gives a refusal's text or an empty
// string, so one comparison covers both outcomes. What changed is then read back from the stored
// record and, for speed, position and playing, from the live prompters. Playback time moves only
// when a test calls advance. Tables of cases run in order on one store, so many results build on
// the case before.
TEST_F(PromptTest, Refusals)
{
    struct Case {
        const char* name;
        const char* value;
        std::string error;
    };
    // Numbers that are not finite are refused, also when they only overflow, as "=1e999" does.
    // Blank values count as missing, except for the section. The message quotes the value
    // untrimmed, hence the two spaces before "nothing", and a section number too large for an int
    // has to end as not found.
    const Case cases[] = {
        {"PrompterSpeed", "fast", "Invalid value: fast"},
        {"PrompterSpeed", "   ", "Missing speed"},
        {"PrompterSpeed", "nan", "Invalid value: nan"},
        {"PrompterSpeed", "inf", "Invalid value: inf"},
        {"PrompterSpeed", "=1e999", "Invalid value: =1e999"},
        {"PrompterScroll", "abc", "Value must be \u00b1 lines"},
        {"PrompterScroll", "nan", "Value must be \u00b1 lines"},
        {"PrompterScroll", "-inf", "Value must be \u00b1 lines"},
        {"PrompterScroll", "1e400", "Value must be \u00b1 lines"},
        {"PrompterFontSize", "", "Missing size"},
        {"PrompterFontSize", "infinity", "Invalid value: infinity"},
        {"PrompterLoad", " \t", "Missing file path"},
        {"PrompterLoad", "/nowhere/x.txt", "Unable to open /nowhere/x.txt"},
        {"PrompterLoad", "/dev/zero", "Unable to open /dev/zero"},
        {"PrompterMirror", "sideways", "Value must be None, Horizontal, Vertical, Both or Toggle"},
        {"PrompterGoToSection", "9", "Section not found: 9"},
        {"PrompterGoToSection", " nothing ", "Section not found:  nothing "},
        {"PrompterGoToSection", "99999999999", "Section not found: 99999999999"},
    };
    // The raw JSON is compared, so a change to any stored key would show. It is taken once before
    // the loop, which also catches a change left by an earlier case. Index 1 is "tp", behind the
    // camera.
    const Json before = store.state.inputs[1].source.params->get();
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.name, c.value), c.error) << c.name << " " << c.value;
        EXPECT_EQ(store.state.inputs[1].source.params->get(), before) << c.name << " " << c.value;
    }
    EXPECT_EQ(run("PrompterNothing"), "not handled");
    EXPECT_EQ(run("prompterPlay"), "not handled");  // the engine passes the catalogue's spelling
}

TEST_F(PromptTest, WhichInputACallReaches)
{
    // The third input, so "3" reaches it by number as well as by key.
    add("tp2", "Teleprompter", "Second", prompterParamsJson(newPrompterParams()));
    EXPECT_EQ(resolvePrompterCall(prompters, makeFunctionCall("PrompterTop", "tp2")), "tp2");
    EXPECT_EQ(resolvePrompterCall(prompters, makeFunctionCall("PrompterTop", "3")), "tp2");
    // An empty, unknown or unsuitable reference falls back to the first teleprompter, as long as
    // there is one.
    EXPECT_EQ(resolvePrompterCall(prompters, makeFunctionCall("PrompterTop", "")), "tp");
    EXPECT_EQ(resolvePrompterCall(prompters, makeFunctionCall("PrompterTop", "cam")), "tp");  // a camera: the first
    EXPECT_EQ(resolvePrompterCall(prompters, makeFunctionCall("PrompterTop", "nobody")), "tp");
    // Leaves only the camera. Without a teleprompter to fall back on, the three kinds of reference
    // get three different refusals.
    store.state.inputs.erase(store.state.inputs.begin() + 1, store.state.inputs.end());
    store.renumberInputs();
    EXPECT_EQ(run("PrompterPlay", "", ""), "No Teleprompter input");
    EXPECT_EQ(run("PrompterPlay", "", "nobody"), "Input not found");
    EXPECT_EQ(run("PrompterPlay", "", "cam"), "Input 1 is not a Teleprompter input");
}

TEST_F(PromptTest, SpeedFontSizeAndScroll)
{
    struct Case {
        const char* value;
        double speed;
    };
    // A sign adds to the current speed, while "=" or a bare number sets it. So -30 and "-20" give
    // -50, "20" sets 20, "+1000" would give 1020 and is held at 600, and "=-900" is held at -600.
    for (const Case c : {Case{"=-30", -30}, Case{"-20", -50}, Case{"20", 20}, Case{"+1000", 600}, Case{"=-900", -600}}) {
        EXPECT_EQ(run("PrompterSpeed", c.value), "");
        EXPECT_EQ(params().speed, c.speed) << c.value;
        // The running prompter has to take the new speed along with the record.
        EXPECT_EQ(prompters.now("tp").speed, c.speed) << c.value;
    }
    EXPECT_TRUE(store.state.unsaved);
    // The same rules with limits of 12 and 400; the field named speed holds the expected size
    // here. "+4" after "96" gives 100.
    for (const Case c : {Case{"-100", 12}, Case{"=500", 400}, Case{"96", 96}, Case{"+4", 100}}) {
        EXPECT_EQ(run("PrompterFontSize", c.value), "");
        EXPECT_EQ(params().size, c.speed) << c.value;
    }
    // The leading number counts and the rest is ignored. From 2.5, ten lines back would be -7.5,
    // which is held at 0.
    EXPECT_EQ(run("PrompterScroll", "2.5abc"), "");
    EXPECT_DOUBLE_EQ(pos(), 2.5);
    EXPECT_EQ(run("PrompterScroll", "-10"), "");
    EXPECT_DOUBLE_EQ(pos(), 0);
}

TEST_F(PromptTest, PlayPauseAndTop)
{
    EXPECT_EQ(run("PrompterPlayPause"), "");
    EXPECT_TRUE(prompters.now("tp").playing);
    advance(5000);
    EXPECT_EQ(run("PrompterPlayPause"), "");
    EXPECT_FALSE(prompters.now("tp").playing);
    // Pausing writes the position reached into the record: five seconds of play come to two lines.
    EXPECT_DOUBLE_EQ(params().pos, 2);
    EXPECT_EQ(run("PrompterTop"), "");
    EXPECT_DOUBLE_EQ(params().pos, 0);
}

TEST_F(PromptTest, TextAndMirror)
{
    // A typed backslash and n becomes a line break only if the text has no real break. The second
    // text has one, so its backslash stays.
    EXPECT_EQ(run("PrompterSetText", "one\\ntwo"), "");
    EXPECT_EQ(params().text, "one\ntwo");
    EXPECT_EQ(run("PrompterSetText", "a\\nb\nc"), "");
    EXPECT_EQ(params().text, "a\\nb\nc");
    // An empty text is a valid value that clears the script, unlike an empty font size.
    EXPECT_EQ(run("PrompterSetText", ""), "");
    EXPECT_EQ(params().text, "");

    struct Case {
        const char* value;
        bool h;
        bool v;
    };
    // Toggle flips the horizontal mirror alone: from both on it leaves the vertical one, and a
    // second toggle brings both back. An empty value after "off" turns the horizontal one on. Case
    // and outer spaces do not matter.
    for (const Case c : {Case{"BOTH", true, true}, Case{"toggle", false, true}, Case{"Toggle", true, true},
                         Case{"off", false, false}, Case{"", true, false}, Case{" V ", false, true},
                         Case{"hv", true, true}, Case{"none", false, false}}) {
        EXPECT_EQ(run("PrompterMirror", c.value), "") << c.value;
        EXPECT_EQ(std::pair(params().mirrorH, params().mirrorV), std::pair(c.h, c.v)) << c.value;
    }
}

TEST_F(PromptTest, GoToSection)
{
    // Four sections with indices 0 to 3. Two names differ only in case, and one looks like a
    // number.
    edit([](PrompterParams& p) { p.text = "# Open\nx\n# close\ny\n# -1\nz\n# Close\nw"; });
    const std::vector<int> starts = prompters.layoutFor("tp")->sectionStarts;
    struct Case {
        const char* value;
        int section;
    };
    // Numbers count from 1, so "2" is index 1 and "+1" is index 0. "-1" is found by its name. The
    // beginning "clo" lands on the first of the two like names, the full "CLOSE" on the last.
    for (const Case c : {Case{"2", 1}, Case{"clo", 1}, Case{"CLOSE", 3}, Case{"-1", 2}, Case{"op", 0},
                         Case{"+1", 0}}) {
        EXPECT_EQ(run("PrompterGoToSection", c.value), "") << c.value;
        EXPECT_DOUBLE_EQ(pos(), starts[std::size_t(c.section)]) << c.value;
    }
    EXPECT_EQ(run("PrompterGoToSection", "0"), "Section not found: 0");
}

TEST_F(PromptTest, LoadingAScript)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("show.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Part **one**\n- item\n");
    // Closing flushes the bytes to disk before the function opens the file by its path.
    file.close();
    // Starts away from the top and playing, so that the stop and the return to 0 after loading can
    // be seen.
    prompters.goTo("tp", 3);
    prompters.play("tp");
    EXPECT_EQ(run("PrompterLoad", "  " + file.fileName().toStdString() + " "), "");
    EXPECT_EQ(params().text, "# Part one\n\u2022 item\n");
    EXPECT_EQ(params().file, file.fileName().toStdString());
    EXPECT_FALSE(prompters.now("tp").playing);
    EXPECT_DOUBLE_EQ(pos(), 0);

    // What is no script file is refused at once, before anything is read.
    for (const std::string& bad : {std::string("/dev/zero"), dir.path().toStdString(), dir.filePath("none").toStdString()})
        EXPECT_EQ(run("PrompterLoad", bad), "Unable to open " + bad);
    QFile large(dir.filePath("large.txt"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Sets the length without writing data: one byte over the limit is enough for the refusal.
    large.resize(kMaxScriptBytes + 1);
    large.close();
    EXPECT_EQ(run("PrompterLoad", large.fileName().toStdString()), "The file is too large for a script");
    EXPECT_EQ(params().file, file.fileName().toStdString()) << "nothing changed";
}

}  // namespace

}  // namespace kvn::presenter
