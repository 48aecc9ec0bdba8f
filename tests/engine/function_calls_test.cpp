// Named functions handed on to the module handlers, and the process engine
// serving the preset service and the control API.
#include "engine_fixture.h"
#include "model/api_error.h"
#include "model/presets.h"
#include "remote/api_backend.h"

namespace kvn::test {
namespace {

TEST(FunctionCalls, HandlersInRegistrationOrderThenNotFound)
{
    Store store;
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    std::vector<std::string> asked;
    engine.appendFunctionHandler([&](const std::string& name, const FunctionCall&) {
        asked.push_back("first " + name);
        return name == "Mine";
    });
    engine.appendFunctionHandler([&](const std::string& name, const FunctionCall& call) {
        asked.push_back("second " + name);
        if (name == "Broken")
            throw ApiError("Value out of range: " + call.value());
        return name == "Mine" || name == "Theirs";
    });
    std::vector<std::string> observed;
    engine.appendFunctionObserver([&](const FunctionCall& call) { observed.push_back(call.function()); });

    EXPECT_EQ(engine.execute(makeFunctionCall("Mine")), "");
    EXPECT_EQ(asked, (std::vector<std::string>{"first Mine"}));
    EXPECT_EQ(engine.execute(makeFunctionCall("Theirs")), "");
    try {
        engine.execute(makeFunctionCall("Transition5"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Function not found: Transition5");
    }
    EXPECT_FALSE(engine.tryExecute(makeFunctionCall("Broken", "", "7")));  // logged, not thrown
    EXPECT_EQ(observed, (std::vector<std::string>{"Mine", "Theirs"}));  // only calls that succeeded
}

TEST(FunctionCalls, ObserversSeeOnlyTheOutermostCall)
{
    Store store;
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    engine.appendFunctionHandler([&](const std::string& name, const FunctionCall&) {
        if (name == "Macro")
            engine.execute(makeFunctionCall("Step"));
        return true;
    });
    std::vector<std::string> observed;
    engine.appendFunctionObserver([&](const FunctionCall& call) { observed.push_back(call.function()); });
    engine.execute(makeFunctionCall("Macro"));
    EXPECT_EQ(observed, std::vector<std::string>{"Macro"});
}

TEST(ProcessEngine, ServesThePresetServiceAndTheControlApi)
{
    qputenv("KVN_RENDER_THREAD", "0");
    Engine& engine = Engine::instance();
    std::string error;
    ASSERT_TRUE(engine.start(error)) << error;
    EXPECT_EQ(&net::currentShow(), &Store::instance().state);
    try {
        net::apiBackend().execute(makeFunctionCall("NoSuchFunction"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Function not found: NoSuchFunction");
    }
    // The preset functions reach the engine's handlers once the service starts.
    Presets::instance().init();
    EXPECT_EQ(engine.execute(makeFunctionCall("OpenPreset")), "");  // no file named: nothing to open
    engine.shutdown();
}

}  // namespace
}  // namespace kvn::test
