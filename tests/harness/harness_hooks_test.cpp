// The harness module's own test hooks: its init puts them into the context
// it is handed, and they act on that context's engine and its store.
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "model/function_call.h"
#include "model/outputs_status_pin.h"
#include "model/store.h"
#include "support/own_registries.h"
#include "support/test_functions.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(HarnessHooks, TheModuleFillsTheContextItIsHandedOverItsEngine)
{
    Store store;
    Engine engine(store);
    test::OwnRegistries own;
    own.context.engine = &engine;
    own.context.engineHooks = &engine.hooks();
    const ModuleEntry* module = moduleList().find("harness");
    ASSERT_NE(module, nullptr);
    module->init(own.context);

    const auto run = [&](const std::string& name, const std::string& arg) {
        const TestHookEntry* hook = own.hooks.find(name);
        return hook ? hook->run(arg) : "no hook " + name;
    };
    for (const char* name : {"multiview", "calls.record", "calls", "avSyncStart", "avSyncResult", "setOutputsStatus"})
        EXPECT_EQ(testHookRegistry().find(name), nullptr) << name << " is the context's alone";

    const test::ScopedFunctions probe({{.name = "__Probe", .runCall = [](const FunctionCall&) {}}});
    EXPECT_EQ(run("calls.record", ""), "ok");
    EXPECT_TRUE(engine.tryExecute(makeFunctionCall("__Probe", {}, "7"), nullptr));
    EXPECT_EQ(run("calls", ""), R"([{"Function":"__Probe","Value":"7"}])");

    EXPECT_EQ(run("setOutputsStatus", R"({"recording":true})"), "ok");
    EXPECT_TRUE(store.state.outputsStatus.recording);
    EXPECT_EQ(run("setOutputsStatus", R"({"recording":false,"pinned":false})"), "ok");
    EXPECT_FALSE(outputsStatusPinned());
    EXPECT_EQ(run("multiview", "3"), "failed: multiview 1 or 2");
}

}  // namespace
}  // namespace kvn
