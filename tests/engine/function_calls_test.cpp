// The dispatcher: names in the catalogue's spelling, modules' registrations
// and the stand-ins they take over, the observers of outermost calls, the
// nesting cap, the error texts, texts a network peer can send, and the
// process engine serving the preset service.
#include "app/function_catalog.h"
#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "engine_fixture.h"
#include "engine_test_tools.h"
#include "function_test_calls.h"
#include "model/api_error.h"
#include "model/presets.h"
#include "model/utf8_text.h"
#include "support/test_functions.h"


namespace kvn::test {
namespace {

// The engine is not started here; these calls work without it. Mine and mine count as one name, so
// the first registration runs and the later one is passed over, while Theirs from the same later
// set is still found. A name nobody registered raises an ApiError, and a step that throws makes
// tryExecute() return false; neither kind of failure reaches the observers.
TEST(FunctionCalls, TheFirstRegistrationOfANameRunsThenNotFound)
{
    Store store;
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    std::vector<std::string> asked;
    const ScopedFunctions first(
        {{.name = "Mine", .runCall = [&](const FunctionCall&) { asked.push_back("first Mine"); }}});
    const ScopedFunctions second({
        {.name = "mine", .runCall = [&](const FunctionCall&) { asked.push_back("second Mine"); }},
        {.name = "Theirs", .runCall = [&](const FunctionCall&) { asked.push_back("second Theirs"); }},
        {.name = "Broken",
         .runCall = [&](const FunctionCall& call) { throw ApiError("Value out of range: " + call.value()); }},
    });
    std::vector<std::string> observed;
    engine.hooks().functionObservers.push_back([&](const FunctionCall& call) { observed.push_back(call.function()); });

    EXPECT_EQ(engine.execute(makeFunctionCall("Mine")), "");
    EXPECT_EQ(asked, (std::vector<std::string>{"first Mine"}));
    EXPECT_EQ(engine.execute(makeFunctionCall("Theirs")), "");
    EXPECT_EQ(asked, (std::vector<std::string>{"first Mine", "second Theirs"}));
    try {
        engine.execute(makeFunctionCall("Transition5"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Function not found: Transition5");
    }
    EXPECT_FALSE(engine.tryExecute(makeFunctionCall("Broken", "", "7")));  // logged, not thrown
    EXPECT_EQ(observed, (std::vector<std::string>{"Mine", "Theirs"}));  // only calls that succeeded
}

// A call from outside passes the gate, and so do the calls it makes in
// turn: a LocalOnly function is not reached by way of another one. A step
// sees where the call came from, and gives its answer.
TEST(FunctionCalls, CallsFromOutsideAndTheCallsTheyMakeMeetTheGate)
{
    Store store;
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    std::vector<CallOrigin> seen;
    // Outer notes its origin before it calls HereOnly, so a run that ends in a refusal still
    // leaves an entry in the list. Only HereOnly is marked LocalOnly, so the macro's call gets
    // into Outer and fails at the inner call.
    const ScopedFunctions functions({
        {.name = "Outer", .runCall = [&](const FunctionCall&) {
             seen.push_back(engine.caller().origin);
             engine.execute(makeFunctionCall("HereOnly"));
         }},
        {.name = "HereOnly", .runCall = [&](const FunctionCall&) { engine.answer("ran here"); },
         .reach = FunctionReach::LocalOnly},
    });
    EXPECT_EQ(engine.execute(makeFunctionCall("HereOnly")), "ran here");
    EXPECT_EQ(engine.execute(makeFunctionCall("Outer")), "") << "the inner answer is the inner call's";
    const std::string refused = "HereOnly runs only from Kavren's own window on this computer, not from macro";
    try {
        // The inner execute() names no caller, so the Macro origin has to carry over from the
        // outer call; a nested call taken as local would be let through.
        engine.execute(makeFunctionCall("Outer"), Caller{.origin = CallOrigin::Macro});
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.what(), refused);
    }
    std::string error;
    EXPECT_FALSE(engine.tryExecute(makeFunctionCall("HereOnly"), Caller{.origin = CallOrigin::Osc}, &error));
    EXPECT_EQ(error, "HereOnly runs only from Kavren's own window on this computer, not from OSC");
    EXPECT_EQ(seen, (std::vector<CallOrigin>{CallOrigin::Local, CallOrigin::Macro}));
    EXPECT_EQ(engine.caller().origin, CallOrigin::Local) << "between calls";
}

TEST(FunctionCalls, ObserversSeeOnlyTheOutermostCall)
{
    Store store;
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    const ScopedFunctions macro({
        {.name = "Macro", .runCall = [&](const FunctionCall&) { engine.execute(makeFunctionCall("Step")); }},
        {.name = "Step", .runCall = [](const FunctionCall&) {}},
    });
    std::vector<std::string> observed;
    engine.hooks().functionObservers.push_back([&](const FunctionCall& call) { observed.push_back(call.function()); });
    engine.execute(makeFunctionCall("Macro"));
    EXPECT_EQ(observed, std::vector<std::string>{"Macro"});
}

// Starts the engine with the default show of two inputs and adds a third, a Video titled Camera 3,
// which the tests name by number, by title or by key. The observer is added last and keeps whole
// calls, so that tests can check the Input and the Value as well as the name.
class Dispatcher : public EngineFixture {
protected:
    void SetUp() override
    {
        start();
        third = addInput("Video", "Camera 3");
        settle();
        engine->hooks().functionObservers.push_back([this](const FunctionCall& call) { observed.push_back(call); });
    }

    std::string first() const { return store.state.inputs[0].key; }
    std::string second() const { return store.state.inputs[1].key; }

    std::string third;
    std::vector<FunctionCall> observed;
};

TEST_F(Dispatcher, NamesAreMatchedInAnyCaseAndObservedInTheCatalogueSpelling)
{
    EXPECT_EQ(engine->execute(functionCall("cut", "3")), "");
    EXPECT_EQ(store.state.active, third);
    EXPECT_EQ(store.state.preview, second());  // input 3 was not the preview: the preview stays
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0], functionCall("Cut", "3"));  // the caller's Input unchanged
}

// A module's step gets the key of the input where observers get the caller's own text: camera 3 is
// matched to the title Camera 3 without regard to case and arrives as that input's key. An Input
// that matches nothing, such as 99, is no error at this point.
TEST_F(Dispatcher, ModulesGetTheInputsKeyAndTheCatalogueSpelling)
{
    std::vector<FunctionCall> handled;
    const ScopedFunctions scripts({{.name = "ScriptStart",
                                    .params = {FunctionParam::Input, FunctionParam::Value},
                                    .runCall = [&](const FunctionCall& call) { handled.push_back(call); }}},
                                  "Scripting");
    engine->execute(functionCall("scriptstart", "camera 3", "x"));
    engine->execute(functionCall("ScriptStart", "99"));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0], functionCall("ScriptStart", third, "x"));
    EXPECT_EQ(handled[1], functionCall("ScriptStart", "99"));  // names no input: as sent
    // Transition5 is no transition button, and no module's.
    EXPECT_EQ(failureOf(*engine, functionCall("Transition5", "2")), "Function not found: Transition5");
    EXPECT_EQ(store.state.active, first());  // no transition ran
}

TEST_F(Dispatcher, AModuleTakesOverAStandInWhereEditorsKnowIt)
{
    const auto placeOf = [](const std::string& name) {
        const auto& catalog = functionCatalog();
        return std::size_t(std::find_if(catalog.begin(), catalog.end(),
                                        [&](const FunctionInfo& info) { return info.name == name; }) -
                           catalog.begin());
    };
    const std::size_t place = placeOf("ReplayPlay");
    ASSERT_LT(place, functionCatalog().size());
    EXPECT_EQ(failureOf(*engine, functionCall("ReplayPlay")), "Function not available: ReplayPlay");
    {
        std::vector<std::string> played;
        // A replay module, registered under its own group.
        const ScopedFunctions replay({{.name = "replayplay",
                                       .category = "Instant Replay",
                                       .help = "Play the replay.",
                                       .params = {FunctionParam::Value},
                                       .runCall =
                                           [&](const FunctionCall& call) { played.push_back(call.function()); }}},
                                     "Instant Replay");
        EXPECT_EQ(functionCatalog().at(place), (FunctionInfo{"ReplayPlay", "Replay", "Play the replay."}));
        EXPECT_EQ(functionRegistry().find("ReplayPlay")->params, FunctionParams{FunctionParam::Value});
        EXPECT_EQ(engine->execute(functionCall("REPLAYPLAY")), "");
        EXPECT_EQ(played, std::vector<std::string>{"ReplayPlay"});
    }
    EXPECT_EQ(failureOf(*engine, functionCall("ReplayPlay")), "Function not available: ReplayPlay");
    EXPECT_EQ(placeOf("ReplayPlay"), place);
}

// What the module functions of the next test saw; the registry outlives the test.
std::vector<std::string>& moduleSteps()
{
    static std::vector<std::string> steps;
    return steps;
}

TEST_F(Dispatcher, AModuleRegistrationIsListedAndRunsLikeTheEnginesOwn)
{
    // Captures nothing from the test, so the step can stay in the registry afterwards. It notes
    // the name, the resolved input key and the value in one line, so a call with Input 3 and Value
    // v gives TestRecordStep, the key of the third input and v.
    const auto record = [](FunctionContext& c) { moduleSteps().push_back(c.name + " " + c.inputKey + " " + c.value); };
    // As a module's init registers: through the program's context.
    FunctionRegistry* functions = programContext().functions;
    ASSERT_EQ(functions, &functionRegistry());
    functions->add("Dispatch Tests",
                   {
                       {.name = "TestRecordStep", .help = "Records the call.", .run = record},
                       // No step: not registered, and so not listed.
                       {.name = "TestListedOnly"},
                       // A name the engine registered first: the engine's step stays.
                       {.name = "cut", .run = [](FunctionContext&) { moduleSteps().push_back("not the engine's"); }},
                   });
    const auto& catalog = functionCatalog();
    const FunctionInfo listed{"TestRecordStep", "Dispatch Tests", "Records the call."};
    EXPECT_NE(std::find(catalog.begin(), catalog.end(), listed), catalog.end());

    EXPECT_EQ(engine->execute(functionCall("testrecordstep", "3", "v")), "");
    EXPECT_EQ(moduleSteps(), std::vector<std::string>{"TestRecordStep " + third + " v"});
    // If the module's cut had won, the active input would not change and a second line would be
    // noted; both are checked.
    engine->execute(functionCall("Cut", "3"));
    EXPECT_EQ(store.state.active, third);
    EXPECT_EQ(moduleSteps().size(), 1u);

    EXPECT_EQ(functions->find("TestListedOnly"), nullptr);
    EXPECT_EQ(failureOf(*engine, functionCall("testlistedonly")), "Function not found: testlistedonly");
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[0].function(), "TestRecordStep");
}

TEST_F(Dispatcher, UnknownNamesFailWithTheNameAsSent)
{
    const std::string longName(100000, 'x');
    for (const std::string& name : std::vector<std::string>{"NoSuchFunction", "noSUCHfunction", "Transition5", "Transition0", "Stinger9",
                                   "SetDynamicValue5", "", longName})
        EXPECT_EQ(failureOf(*engine, functionCall(name)), "Function not found: " + name)
            << name.substr(0, 20);
    // Control characters come back escaped: a NUL would end the message there.
    EXPECT_EQ(failureOf(*engine, functionCall(std::string("Cut\0", 4))), "Function not found: Cut\\x00");
    // The literal is split after the escape because d and e are hex digits and would be read as
    // part of it.
    EXPECT_EQ(failureOf(*engine, functionCall("Fa\x1b" "de\x7f\n")), "Function not found: Fa\\x1Bde\\x7F\\x0A");
    EXPECT_EQ(failureOf(*engine, functionCall("Caf\xc3\xa9")), "Function not found: Caf\xc3\xa9");  // UTF-8 as sent
    EXPECT_TRUE(observed.empty());
}

TEST_F(Dispatcher, NamesOverTheLengthLimitReachNoStep)
{
    std::vector<std::size_t> lengths;
    const auto note = [&](const FunctionCall& call) { lengths.push_back(call.function().size()); };
    // The limit is inclusive: a name of exactly kMaxFunctionNameLength characters runs, and one
    // character more is refused. Both names are registered, so the refusal comes from the length
    // and not from a missing function, and the single length noted shows that the longer one's
    // step was not entered.
    const std::string longest(kMaxFunctionNameLength, 'a');
    const std::string tooLong(kMaxFunctionNameLength + 1, 'a');
    const ScopedFunctions both({{.name = longest, .runCall = note}, {.name = tooLong, .runCall = note}});
    EXPECT_EQ(engine->execute(functionCall(longest)), "");
    EXPECT_EQ(failureOf(*engine, functionCall(tooLong)), "Function not found: " + tooLong);
    EXPECT_EQ(lengths, std::vector<std::size_t>{kMaxFunctionNameLength});
}

TEST_F(Dispatcher, HugeTextsFromThePeerAreReadWithoutHarm)
{
    const std::string digits(100000, '9');
    const std::string text(100000, 'q');
    // A hundred thousand nines are far above the largest double, about 1.8e308, so the number read
    // is not finite and 500 is used. The same digits in the Duration parameter of Fade end at 500
    // as well. The dynamic value is plain text with no number to read, so it is stored at full
    // length.
    engine->execute(functionCall("SetTransitionDuration1", "", digits));
    EXPECT_EQ(store.state.transitions[0].duration, 500);  // not a finite number: the default
    engine->execute(functionCall("SetDynamicValue1", "", text));
    EXPECT_EQ(store.state.dynamic.value[0], text);
    engine->execute(functionCall("Fade", "", "", {{"Duration", digits}, {"Mix", digits}}));
    ASSERT_TRUE(engine->switcher().run("main"));
    EXPECT_EQ(engine->switcher().run("main")->duration, 500);
    EXPECT_EQ(failureOf(*engine, functionCall("CutDirect", text)), "Input not found");
}

// Every road ends in the engine: a text no save could write is stored
// repaired, whoever sent it, and the observers (a macro being recorded, the
// as-run log), module steps and nested calls see only the repair.
TEST_F(Dispatcher, TextsThatAreNotUtf8ArriveRepairedWhateverTheRoad)
{
    std::vector<FunctionCall> stepSaw;
    // Note shows what a step receives, and Relay what a nested call does. The Raw parameter
    // reaches Relay already repaired and the extra byte is put in afterwards, so the nested call
    // has to be repaired again on its own way in.
    const ScopedFunctions steps({
        {.name = "Note", .runCall = [&](const FunctionCall& call) { stepSaw.push_back(call); }},
        {.name = "Relay", .runCall = [&](const FunctionCall& call) {
             FunctionCall inner = makeFunctionCall("SetInputName", "2", "inner " + call.param("Raw"));
             inner.params["Value"] += "\xF5";  // the step adds bytes of its own
             engine->execute(inner);
         }},
    });
    // These bytes go into the middle of a name below, so the repair must keep the text on both
    // sides. The last shape gives its length, since the bare literal would end at the NUL and make
    // an empty string.
    const std::string shapes[] = {"\xFF\xFE", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                                  std::string("\0", 1)};
    const CallOrigin roads[] = {CallOrigin::Osc, CallOrigin::Tcp, CallOrigin::Macro, CallOrigin::Shortcut};
    // Four roads with six shapes make 24 rounds on one engine. Both lists are emptied at the start
    // of a round, which lets the size checks ask for exactly one entry.
    for (const CallOrigin road : roads)
        for (const std::string& bad : shapes) {
            const std::string name = "Cam " + bad + " 1";
            SCOPED_TRACE(std::string(callOriginName(road)) + " " + validUtf8(name));
            observed.clear();
            stepSaw.clear();
            engine->execute(functionCall("SetInputName", "1", name), Caller{.origin = road});
            EXPECT_EQ(store.state.inputs[0].title, validUtf8(name));
            // Checked before Note and Relay run, because those calls are observed too and would
            // raise the count.
            ASSERT_EQ(observed.size(), 1u);
            EXPECT_EQ(observed[0].value(), validUtf8(name));
            FunctionCall odd = functionCall("Note", "", name);
            // The bad bytes go into the parameter's key as well as its value, and the step must
            // find the parameter under the repaired key.
            odd.params["Key " + bad] = bad;
            EXPECT_TRUE(engine->tryExecute(odd, Caller{.origin = road}));
            ASSERT_EQ(stepSaw.size(), 1u);
            EXPECT_EQ(stepSaw[0].value(), validUtf8(name));
            EXPECT_EQ(stepSaw[0].param(validUtf8("Key " + bad)), validUtf8(bad));
            engine->execute(functionCall("Relay", "", "", {{"Raw", bad}}), Caller{.origin = road});
            // Repairing the text in two stages, first Raw and then the nested call's Value, has to
            // give the same result as repairing the whole at once, which is how the expected title
            // is made.
            EXPECT_EQ(store.state.inputs[1].title, validUtf8("inner " + bad + "\xF5"));
            EXPECT_TRUE(isValidUtf8(store.state.inputs[1].title));
        }
}

TEST_F(Dispatcher, NestingIsCappedAndTheDepthRestored)
{
    // The step calls itself with the same call. The 32nd run's own call would be the 33rd level
    // and is refused before its step, so the count stops at 32. The error then passes up through
    // the levels and the outermost call fails too, which is why nothing is observed.
    int runs = 0;
    const ScopedFunctions again({{.name = "Again", .runCall = [&](const FunctionCall& call) {
                                      ++runs;
                                      engine->execute(call);
                                  }}});
    EXPECT_EQ(failureOf(*engine, functionCall("Again")), "Function calls nested too deeply: Again");
    EXPECT_EQ(runs, 32);
    EXPECT_TRUE(observed.empty());
    engine->execute(functionCall("Cut"));  // the depth is back at 0
    EXPECT_EQ(observed.size(), 1u);
}

TEST_F(Dispatcher, OnlyTheOutermostCallIsObserved)
{
    // The three inner calls run one level below the script, and neither execute() nor tryExecute()
    // makes them outermost. A Cut without an Input exchanges the active input and the preview, so
    // the second Cut brings the first input back.
    const ScopedFunctions script({{.name = "ScriptStart", .runCall = [&](const FunctionCall&) {
                                       engine->execute(functionCall("Cut"));
                                       engine->execute(functionCall("SetDynamicValue2", "", "v"));
                                       engine->tryExecute(functionCall("Cut"));
                                   }}});
    engine->execute(functionCall("SCRIPTSTART"));
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].function(), "ScriptStart");
    EXPECT_EQ(store.state.active, first());  // cut twice: there and back
}

TEST_F(Dispatcher, TryExecuteReportsAFailureOnceAndChangesNothing)
{
    const ProductionState before = store.state;
    LogCapture log;
    std::string error;
    EXPECT_FALSE(engine->tryExecute(functionCall("cutdirect", "99"), &error));
    EXPECT_EQ(error, "Input not found");
    // Comparing the complete list proves that the failure is logged in a single line. It carries
    // the name as sent, cutdirect, and not the spelling CutDirect.
    EXPECT_EQ(log.all(), std::vector<std::string>{"function \"cutdirect\" failed: Input not found"});
    EXPECT_FALSE(engine->tryExecute(functionCall("Nothing")));  // no error text asked for
    EXPECT_EQ(log.count(" failed: "), 2);
    EXPECT_TRUE(observed.empty());
    EXPECT_EQ(store.state, before);
}

// The control API's side (the net module serving this engine) is tested with remote/.
TEST(ProcessEngine, ServesThePresetService)
{
    const RegistrationScope registrations;  // the preset functions leave with the test
    // There is no fixture here, so the test chooses inline rendering itself, and it does so before
    // the engine starts.
    qputenv("KVN_RENDER_THREAD", "0");
    QString error;
    ASSERT_TRUE(startupHooks().startEngine(error)) << error.toStdString();
    // Start-up hands the preset service the program's function registry from
    // its module context, where the module inits find it too.
    Engine& engine = Engine::instance();
    // The context must point at the registry, handlers and hooks that the process engine itself
    // uses; otherwise what a module registers through the context would not take effect in the
    // engine's calls.
    const ModuleContext& context = programContext();
    ASSERT_EQ(context.functions, &functionRegistry());
    EXPECT_EQ(context.functionHandlers, &engine.functionHandlers());
    EXPECT_EQ(context.engineHooks, &engine.hooks());
    Presets::instance().init(context.functions);
    EXPECT_EQ(engine.execute(makeFunctionCall("OpenPreset")), "");  // no file named: nothing to open
    startupHooks().shutdownEngine();
}

}  // namespace
}  // namespace kvn::test
