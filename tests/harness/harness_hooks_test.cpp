// The harness module's own test hooks: its init puts them into the context
// it is handed, and they act on that context's engine and its store.
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "model/function_call.h"
#include "model/outputs_status_pin.h"
#include "model/store.h"
#include "support/own_registries.h"
#include "support/test_functions.h"

#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

TEST(HarnessHooks, TheModuleFillsTheContextItIsHandedOverItsEngine)
{
    // The engine is built on the store and the context points at the engine, so they are declared
    // in that order and destroyed in reverse.
    Store store;
    Engine engine(store);
    test::OwnRegistries own;
    own.context.engine = &engine;
    own.context.engineHooks = &engine.hooks();
    const ModuleEntry* module = moduleList().find("harness");
    ASSERT_NE(module, nullptr);
    module->init(own.context);

    // Looks only in the test's own registry; a missing hook becomes a text that fails the
    // comparison instead of a null pointer being called.
    const auto run = [&](const std::string& name, const std::string& arg) {
        const TestHookEntry* hook = own.hooks.find(name);
        return hook ? hook->run(arg) : "no hook " + name;
    };
    for (const char* name : {"multiview", "calls.record", "calls", "avSyncStart", "avSyncCount", "avSyncResult", "setOutputsStatus"})
        EXPECT_EQ(testHookRegistry().find(name), nullptr) << name << " is the context's alone";

    const test::ScopedFunctions probe({{.name = "__Probe", .runCall = [](const FunctionCall&) {}}});
    // Recording has to start before the call that "calls" is to list.
    EXPECT_EQ(run("calls.record", ""), "ok");
    EXPECT_TRUE(engine.tryExecute(makeFunctionCall("__Probe", {}, "7"), nullptr));
    EXPECT_EQ(run("calls", ""), R"([{"Function":"__Probe","Value":"7"}])");

    EXPECT_EQ(run("setOutputsStatus", R"({"recording":true})"), "ok");
    EXPECT_TRUE(store.state.outputsStatus.recording);
    // The pin is read through a free function, not through this store, so the last status given
    // turns it off again.
    EXPECT_EQ(run("setOutputsStatus", R"({"recording":false,"pinned":false})"), "ok");
    EXPECT_FALSE(outputsStatusPinned());
    EXPECT_EQ(run("multiview", "3"), "failed: multiview 1 or 2");
}

// "rtc.echo" refuses what it cannot use with a reason; an offer that does
// not read is refused on the worker and said so by its answer.
TEST(HarnessHooks, RtcEchoRefusesWithReasons)
{
    test::OwnRegistries own;
    harness::addRtcEcho(own.hooks);
    const auto echo = [&](const std::string& arg) { return nlohmann::json::parse(own.hooks.find("rtc.echo")->run(arg)); };
    struct Case {
        std::string request;
        std::string error;
    };
    // Nothing here has opened session 41, so both requests naming it are refused. In the last row
    // the list of servers is refused at once, before any session number is given.
    const Case cases[] = {
        {"[1]", "rtc.echo takes a JSON object"},
        {"not json", "rtc.echo takes a JSON object"},
        {R"({"answer": "one"})", "answer takes a session number"},
        {R"({"stats": 41})", "no echo session 41"},
        {R"({"nothing": 1})", "rtc.echo knows offer, answer, stats, keyframe and close"},
        {R"({"keyframe": 41})", "no echo session 41"},
        {R"({"offer": "v=0", "iceServers": "turn:x"})", "iceServers takes a list of URLs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(echo(c.request).value("error", ""), c.error) << c.request;
    // Even an offer that is no session description gets a number, since it is only read later; the
    // refusal has to be fetched with "answer".
    const int id = echo(R"({"offer": "hello"})").at("id").get<int>();
    EXPECT_GT(id, 0);
    nlohmann::json answer;
    // Asks up to 400 times, 5 ms apart, so about two seconds at most, and stops at the first
    // error. The null value it starts with contains nothing.
    for (int i = 0; i < 400 && !answer.contains("error"); ++i) {
        answer = echo(nlohmann::json{{"answer", id}}.dump());
        QThread::msleep(5);
    }
    EXPECT_NE(answer.value("error", "").find("Not a session description"), std::string::npos) << answer.dump();
    // The refused session stays until it is closed, so it still has a state; the second close
    // finds it gone.
    EXPECT_EQ(echo(nlohmann::json{{"stats", id}}.dump()).value("state", ""), "new");
    EXPECT_EQ(echo(nlohmann::json{{"close", id}}.dump()), nlohmann::json({{"ok", true}}));
    EXPECT_EQ(echo(nlohmann::json{{"close", id}}.dump()).value("error", ""), "no echo session " + std::to_string(id));
}

}  // namespace
}  // namespace kvn
