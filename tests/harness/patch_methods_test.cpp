// Scripted changes of the show and the settings: merge patches through the
// store's own patches, and new inputs through the engine's defaults.
#include "script_fixture.h"

#include "engine/engine.h"
#include "model/store.h"

#include <QSignalSpy>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

class PatchMethods : public ScriptTest {
protected:
    Store& store = Store::instance();

    // Adds an input from a script; its key.
    std::string add(const QString& type, const QString& sourceArgument = {})
    {
        // The source is pasted in as JavaScript, so callers bring its quotes along:
        // '{"colour":"#FF0000"}' with the single quotes included. Left empty, the script passes no
        // second argument at all.
        const QString args = sourceArgument.isEmpty() ? QStringLiteral("'%1'").arg(type)
                                                      : QStringLiteral("'%1', %2").arg(type, sourceArgument);
        return run(QStringLiteral("kvn.addInput(%1)").arg(args)).toStdString();
    }
    const InputState& input(const std::string& key)
    {
        const InputState* found = store.inputByKey(key);
        EXPECT_TRUE(found) << key;
        // Stands in for a missing input, so that the failed expectation is reported and the test
        // goes on without following a null pointer.
        static const InputState none;
        return found ? *found : none;
    }
    void patchInput(const std::string& key, const char* patch)
    {
        // Dumping the patch as a JSON string makes it a quoted script literal. A method that
        // returns nothing prints as "undefined", so any error text would fail here.
        EXPECT_EQ(run(QStringLiteral("kvn.patchInput('%1', %2)")
                          .arg(QString::fromStdString(key), QString::fromStdString(Json(patch).dump()))),
                  "undefined");
    }
};

TEST_F(PatchMethods, AddInputGivesTheNewInputItsTypesDefaultsAndAnnouncesIt)
{
    // Has to exist before the first input is added, as a spy counts only the signals sent after it
    // was made.
    QSignalSpy announced(&Engine::instance(), &Engine::inputsChanged);
    const std::size_t before = store.state.inputs.size();

    const std::string colour = add("Colour", R"('{"colour":"#FF0000"}')");
    EXPECT_EQ(input(colour).source.colour, "#FF0000");
    EXPECT_EQ(input(colour).type, "Colour");
    EXPECT_FALSE(input(colour).title.empty());  // derived from the source
    // Numbers start at one and follow the inputs already there: with none before, the new input is
    // number 1.
    EXPECT_EQ(input(colour).number, int(before) + 1);

    // Left out, or valid JSON that is no object: an empty source.
    for (const QString& source : {QString(), QStringLiteral("'\"text\"'")}) {
        const std::string key = add("Video", source);
        EXPECT_EQ(Json(input(key).source), Json(InputSource{})) << source.toStdString();
    }
    // One signal for each of the three inputs added, not one for the whole test.
    EXPECT_EQ(announced.count(), 3);
    EXPECT_EQ(store.state.inputs.size(), before + 3);
}

TEST_F(PatchMethods, AddInputWithMalformedJsonAddsNothing)
{
    const std::size_t before = store.state.inputs.size();
    EXPECT_EQ(add("Colour", "'{\"colour\":'"), "");
    // Empty text is malformed JSON and is refused, unlike a left-out argument, which gives an
    // empty source.
    EXPECT_EQ(add("Colour", "''"), "");
    EXPECT_EQ(store.state.inputs.size(), before);
}

TEST_F(PatchMethods, PatchInputMergesIntoTheInputAndCountsAsStructural)
{
    const std::string key = add("Colour", R"('{"colour":"#00FF00"}')");
    // Touches a plain member, a member of a nested object and an array, which a merge patch treats
    // differently.
    patchInput(key, R"({"title":"Green","positionMain":{"zoom":0.5},"layers":[{"enabled":false}]})");
    const InputState& patched = input(key);
    EXPECT_EQ(patched.title, "Green");
    EXPECT_EQ(patched.positionMain.zoom, 0.5);
    EXPECT_EQ(patched.positionMain.zoomX, 1.0);  // its neighbours stay
    EXPECT_EQ(patched.source.colour, "#00FF00");
    ASSERT_EQ(patched.layers.size(), 1u);  // arrays are replaced whole
    EXPECT_FALSE(patched.layers[0].enabled);

    // In a merge patch null removes the member, so the title is read back as a fresh InputState
    // has it, not derived again from the source.
    patchInput(key, R"({"title":null})");
    EXPECT_EQ(input(key).title, InputState{}.title);  // the generic default

    const InputState unchanged = input(key);
    for (const std::string& target : {key, std::string("no-such-key")}) {
        // Read before `unsaved` is reset, so the total of one also shows that a store patch with
        // false does not raise the revision; the step is patchInput's, taken even for an empty
        // patch or an unknown key.
        const std::uint64_t revision = store.revision();
        store.patch([](ProductionState& show) { show.unsaved = false; }, false);
        patchInput(target, "{}");
        EXPECT_EQ(store.revision(), revision + 1) << target;
        EXPECT_TRUE(store.state.unsaved) << target;
    }
    EXPECT_EQ(input(key), unchanged);
}

TEST_F(PatchMethods, UpdateStateMergesIntoTheShowAndKeepsWhatOnlyRuns)
{
    const std::string key = add("Colour");
    // Gives the running members values unlike a fresh show's, so that losing them in the merge
    // would be noticed.
    store.patch(
        [](ProductionState& show) {
            show.presetPath = "/shows/old.kavr";
            show.outputsStatus.recording = true;
            show.audio.master.testTone = 1;
            show.ui.closedInputs.resize(1);
        },
        false);

    run(QStringLiteral(R"(kvn.updateState('{"presetName":"Patched","ui":{"locked":true},"presetPath":null}'))"));
    EXPECT_EQ(store.state.presetName, "Patched");
    EXPECT_TRUE(store.state.ui.locked);
    // Null clears the optional path, which was set above.
    EXPECT_EQ(store.state.presetPath, std::nullopt);
    EXPECT_NE(store.inputByKey(key), nullptr);
    // What only runs is the engine's and the outputs' to tell, not a patch's.
    EXPECT_TRUE(store.state.outputsStatus.recording);
    EXPECT_EQ(store.state.audio.master.testTone, 1);
    EXPECT_EQ(store.state.ui.closedInputs.size(), 1u);

    // A wrong type does not refuse the patch: the name goes back to its default rather than
    // staying "Patched", and the other member is still merged.
    run(QStringLiteral(R"(kvn.updateState('{"presetName":5,"ui":{"locked":null}}'))"));
    EXPECT_EQ(store.state.presetName, ProductionState{}.presetName);  // a wrong type: the fresh default
    EXPECT_FALSE(store.state.ui.locked);

    // The array replaces the whole list, so the colour input added above is gone and only this one
    // is left.
    run(QStringLiteral(R"(kvn.updateState('{"inputs":[{"key":"only","type":"Blank","title":"Only"}]}'))"));
    ASSERT_EQ(store.state.inputs.size(), 1u);
    EXPECT_EQ(store.state.inputs[0].key, "only");
}

// A patch that is no JSON object would replace the whole record with its
// defaults; malformed text changes nothing either.
TEST_F(PatchMethods, PatchesThatAreNoObjectOrMalformedChangeNothing)
{
    const std::string key = add("Colour");
    // The title and the path are changed first, so that a reset to the defaults would show in the
    // comparisons below.
    patchInput(key, R"({"title":"Kept"})");
    run(QStringLiteral(R"(kvn.updateSettings('{"ffmpegPath":"/kept"}'))"));
    const ProductionState show = store.state;
    const AppSettings settings = store.settings;
    const std::uint64_t revision = store.revision();
    // Made after the test's own updateSettings, whose signal would otherwise be counted.
    QSignalSpy settingsSignal(&store, &Store::settingsChanged);

    // Four valid values that are no object, then an object cut short, no text, and two objects in
    // a row.
    for (const char* bad : {"[]", "5", "null", "\"text\"", "{\"title\":", "", "{} {}"}) {
        // Quoted once more, so the script itself is valid and it is the method that has to refuse
        // the text.
        const QString text = QString::fromStdString(Json(bad).dump());
        run(QStringLiteral("kvn.patchInput('%1', %2)").arg(QString::fromStdString(key), text));
        run(QStringLiteral("kvn.updateState(%1)").arg(text));
        run(QStringLiteral("kvn.updateSettings(%1)").arg(text));
    }
    EXPECT_EQ(store.state, show);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.settings, settings);
    EXPECT_EQ(settingsSignal.count(), 0);
}

TEST_F(PatchMethods, UpdateSettingsChangesOneMemberAndSignalsAtOnce)
{
    // A copy with just two members changed; comparing the whole record shows that the others stay
    // and that the unknown key is ignored.
    AppSettings expected = store.settings;
    // Flipped rather than set, so it is a real change whatever the setting was before.
    expected.options.confirmExit = !expected.options.confirmExit;
    expected.web.port = 1234;
    QSignalSpy settingsSignal(&store, &Store::settingsChanged);

    run(QStringLiteral(R"(kvn.updateSettings('{"options":{"confirmExit":%1},"web":{"port":1234},"unknownKey":1}'))")
            .arg(expected.options.confirmExit ? "true" : "false"));
    // Counted right after the script, with no wait in the test; two changed members in one patch
    // give one signal.
    EXPECT_EQ(settingsSignal.count(), 1);
    EXPECT_EQ(store.settings, expected);
}

}  // namespace
}  // namespace kvn::test
