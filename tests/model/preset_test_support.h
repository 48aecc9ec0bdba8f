#pragma once
// The preset tests' world: a fresh data folder, a store and its presets, and
// an engine that only records what it was asked.
#include "model/folders.h"
#include "model/function_registry.h"
#include "model/preset_host.h"
#include "model/presets.h"
#include "model/store.h"
#include "settings_test_support.h"
#include "support/later_answers.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn::test {

// Records the engine steps of opening a show, with the show in the store at
// the time of each.
class RecordingHost : public PresetHost {
public:
    explicit RecordingHost(Store& store) : store_(store) {}

    bool tryExecute(const FunctionCall& call) override
    {
        note(call.function());
        return true;
    }
    void stopAllSources() override { note("stopAllSources"); }
    void syncSources() override { note("syncSources"); }
    void applyMixConfig() override { note("applyMixConfig"); }
    void answer(const std::string& text) override { answers.push_back(text); }
    bool pluginSlotLoadsAsScanned(const PluginSlot& slot) override { return scanned && scanned(slot); }

    std::vector<std::string> calls;    // step names
    std::vector<std::string> answers;  // the result texts given
    std::vector<std::string> shows;  // the show's name at each step
    std::function<bool(const PluginSlot&)> scanned;  // the plug-in host's resolution; none: nothing resolves

private:
    void note(const std::string& step)
    {
        calls.push_back(step);
        shows.push_back(store_.state.presetName);
    }
    Store& store_;
};

// The text of the exception `run` throws, or "(no error)".
template <class Run> std::string errorOf(Run&& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

inline QString dataPath(const QString& name) { return QString(KVN_TEST_DATA "/") + name; }

}  // namespace kvn::test

namespace kvn {

class PresetsTest : public ::testing::Test {
protected:
    PresetsTest()
    {
        setDataFolderOverride(test::freshFolder("preset-data"));
        folder = test::freshFolder("presets");
        store.setSettingsSaveDelay(10);
        presets.setHost(&host);
    }
    ~PresetsTest() override { setDataFolderOverride({}); }

    // Runs one of the preset functions as the engine would; false for a
    // name that is none of them.
    bool call(const std::string& name, const std::string& value = {})
    {
        for (const FunctionRegistration& function : presets.functions())
            if (function.name == name) {
                test::answerOf([&] { function.runCall(makeFunctionCall(name, {}, value)); });
                return true;
            }
        return false;
    }

    QString folder;
    Store store;
    Presets presets{store};
    test::RecordingHost host{store};
    FunctionRegistry functions;  // the program's, as start-up hands it to init
};

}  // namespace kvn
