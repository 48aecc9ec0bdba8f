// NDI discovery over the stand-in runtime (names sorted without case, the
// URL addresses) and the NDI functions on an engine of the test's own:
// source selection by name and position, their titles and texts, the wait
// for a first list that keeps the event loop running, and the PTZ path that
// picks VISCA over IP or the receiver.
#include "devices/netvideo/ndi_discovery.h"
#include "devices/netvideo/ndi_functions.h"
#include "devices/netvideo/ndi_lib.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/ptz/ptz.h"
#include "support/test_env.h"
#include "support/test_functions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kvn::ndi {
namespace {

// The finder's list as a test sets it; the finder counts as started, so no
// thread is made, and everything is put back at the end.
class ScopedFinderList {
public:
    // Taken by value and moved in. The list is used as given, without sorting it here.
    explicit ScopedFinderList(std::vector<FinderSource> sources)
    {
        FinderState& state = finderState();
        std::lock_guard lock(state.mutex);
        state.sources = std::move(sources);
        // Remembered so that the destructor leaves the flag as it was.
        startedBefore_ = state.started;
        state.started = true;
    }
    // The list is emptied, not restored, so two of these must not overlap.
    ~ScopedFinderList()
    {
        FinderState& state = finderState();
        std::lock_guard lock(state.mutex);
        state.sources.clear();
        state.started = startedBefore_;
    }
    // A copy would empty the list and reset the flag a second time.
    ScopedFinderList(const ScopedFinderList&) = delete;
    ScopedFinderList& operator=(const ScopedFinderList&) = delete;

private:
    bool startedBefore_ = false;
};

// Copies the names under the mutex, because the finder thread may be replacing the list at the
// same moment.
std::vector<std::string> listedNames()
{
    FinderState& state = finderState();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> names;
    for (const FinderSource& source : state.sources)
        names.push_back(source.name);
    return names;
}

TEST(NdiDiscovery, FindsTheStandInSourcesAndSortsTheirNamesWithoutCase)
{
    // A fresh folder, set before the runtime is loaded, keeps senders of other tests out of the
    // list.
    setenv("KVN_NETSIM_DIR", QFile::encodeName(test::freshFolder("discovery")).constData(), 1);
    Loader loader([] { return std::vector<std::string>{KVN_NETSIM_NDI}; });
    const Lib* lib = loader.load();
    ASSERT_TRUE(lib);
    std::vector<send_instance_t> senders;
    // announced in reverse order; the last one's name is not UTF-8
    for (const char* name : {"CAM C", "cam b", "Cam A", "Cam D \xc3"}) {
        const send_create_t settings{.p_ndi_name = name};
        senders.push_back(lib->send_create(&settings));
        ASSERT_TRUE(senders.back()) << name;
    }
    {
        FinderState& state = finderState();
        std::lock_guard lock(state.mutex);
        // The test needs the finder unused in this process so far; a second loop would work on the
        // same list.
        ASSERT_FALSE(state.started);
        state.started = true;  // this test runs the loop itself
    }
    std::thread finder([lib] { finderLoop(lib); });
    QElapsedTimer waited;
    waited.start();
    // Looks every 20 ms for at most 10 s, so a finder that finds too little leads to failed
    // expectations and not to a hang.
    while (listedNames().size() < 4 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The order matters: the flag is cleared after the join, or the loop might miss it and run on.
    // Left set, it would stop the next finder loop.
    finderState().stop.store(true);
    finder.join();
    finderState().stop.store(false);

    // Repaired once, where the name enters; connected to by the runtime's own.
    EXPECT_EQ(sourceNames(), (std::vector<std::string>{"Cam A", "cam b", "CAM C", "Cam D \xef\xbf\xbd"}));
    // The byte C3 opens a two-byte character that never ends, so the listed name has U+FFFD (EF BF
    // BD) in its place. The runtime knows the sender by its raw bytes, so the repaired name must
    // lead back to them.
    EXPECT_EQ(runtimeNameOf("Cam D \xef\xbf\xbd"), "Cam D \xc3");
    EXPECT_FALSE(urlOf("Cam D \xef\xbf\xbd").empty());
    EXPECT_EQ(runtimeNameOf("cam b"), "cam b");
    const std::string url = urlOf("cam b");
    // Searching backwards from position 0 tests for a prefix; the port is left open, as it can
    // differ from run to run.
    EXPECT_EQ(url.rfind("127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(urlOf("CAM B"), "") << "addresses are found by the exact name";
    for (send_instance_t sender : senders)
        lib->send_destroy(sender);
    {
        std::lock_guard lock(finderState().mutex);
        finderState().sources.clear();
        // Puts the finder back to unused, so a later test in this process starts from the same
        // state.
        finderState().started = false;
    }
    unsetenv("KVN_NETSIM_DIR");
}

// Gives each test a store and an engine of its own, with the NDI functions registered, and turns
// calls into plain texts to compare.
class NdiFunctions : public ::testing::Test {
protected:
    // Key and number count on from the inputs already there: the first is "key-1" with number 1.
    // Without a label the field stays unset, which is not the same as an empty label.
    std::string add(const std::string& type, const std::string& title, const std::string& label = {})
    {
        InputState input;
        input.key = "key-" + std::to_string(store.state.inputs.size() + 1);
        input.number = int(store.state.inputs.size()) + 1;
        input.type = type;
        input.title = title;
        if (!label.empty())
            input.source.deviceLabel = label;
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        return input.key;
    }
    // Goes through the engine as a real call would and returns the error's text, or "ok" when
    // nothing was thrown.
    std::string run(const std::string& name, const std::string& input, const std::string& value = {})
    {
        try {
            engine.execute(makeFunctionCall(name, input, value));
        } catch (const std::exception& error) {
            return error.what();
        }
        return "ok";
    }
    // The key must be one that add returned, since the result is dereferenced unchecked.
    const InputState& input(const std::string& key) const { return *store.inputByKey(key); }
    std::string label(const std::string& key) const { return input(key).source.deviceLabel.value_or(""); }

    // The engine refers to the store, so the store must be declared first; members are destroyed
    // in reverse order.
    Store store;
    Engine engine{store};
    test::ScopedFunctions functions{functionRegistrations(), "NDI"};
};

TEST_F(NdiFunctions, SelectByNameStoresTheSourceAndTitlesOnlyWhatWasNotChosen)
{
    struct Case {
        const char* title;
        const char* oldLabel;
        const char* titleAfter;
    };
    // The title follows the new source when it is "NDI", empty or equal to the old label, as
    // nobody chose it then. "Studio Left" differs from its old label and stays.
    const Case cases[] = {
        {"NDI", "", "CAM 2"},
        {"", "CAM 1", "CAM 2"},
        {"CAM 1", "CAM 1", "CAM 2"},
        {"Studio Left", "CAM 1", "Studio Left"},
        {"ndi", "", "ndi"},  // "NDI" as written only
    };
    for (const Case& c : cases) {
        const std::string key = add("NDI", c.title, c.oldLabel);
        EXPECT_EQ(run("NDISelectSourceByName", key, "CAM 2"), "ok");
        EXPECT_EQ(label(key), "CAM 2") << c.title;
        EXPECT_EQ(input(key).title, c.titleAfter) << c.title << " / " << c.oldLabel;
    }
    const std::string ndi = add("NDI", "NDI");
    // The value is left out here, so the refusal names what is missing.
    EXPECT_EQ(run("NDISelectSourceByName", ndi), "Value (NDI source name) is required");
    store.patch([&](ProductionState& show) { show.preview = ndi; }, false);
    // The name is in no list at this point and is stored all the same: selecting by name does not
    // need the source to be found.
    EXPECT_EQ(run("NDISelectSourceByName", "", "Anywhere (Not Found)"), "ok") << "the preview input when Input is empty";
    EXPECT_EQ(label(ndi), "Anywhere (Not Found)");
}

TEST_F(NdiFunctions, CallsOnInputsThatAreNoReceiverAreDeclined)
{
    const std::string colour = add("Colour", "Red");
    const std::string desktop = add("NDI", "Screen");
    // Changes the last input, which is the desktop one just added, so this must come before the
    // receiver is added.
    store.patch([&](ProductionState& show) { show.inputs.back().source.desktopSourceId = "screen:0"; }, true);
    const std::string receiver = add("NDI", "NDI");
    const std::string needs = " needs an NDI input (Input parameter or the Preview input)";
    for (const char* name : {"NDISelectSourceByName", "NDISelectSourceByIndex", "NDICommand", "NDIStartRecording",
                             "NDIStopRecording"}) {
        // "x" is passed as the value so that the refusal can only be about the input and not about
        // a missing value.
        EXPECT_EQ(run(name, colour, "x"), name + needs);
        EXPECT_EQ(run(name, desktop, "x"), name + needs);
        EXPECT_EQ(run(name, "no such input", "x"), name + needs);
    }
    EXPECT_EQ(label(desktop), "") << "a desktop capture is never pointed at a source";
    // The input is of the right kind this time, but no source runs behind it, so the error is a
    // different one.
    EXPECT_EQ(run("NDICommand", receiver, "<ptz_preset/>"), "NDI command could not be sent (source not connected)");
    // False means that the name was not taken, both for an unknown NDI name and for a function of
    // another group.
    EXPECT_FALSE(handleFunction(engine, "NDIUnknownName", makeFunctionCall("NDIUnknownName", receiver)));
    EXPECT_FALSE(handleFunction(engine, "Cut", makeFunctionCall("Cut", receiver)));
}

TEST_F(NdiFunctions, SelectByIndexCountsFromOneInTheSortedList)
{
    // Given in reverse, so the positions below hold only if the list is sorted without regard to
    // case: Cam A, cam b, CAM C.
    ScopedFinderList list({{"CAM C", ""}, {"cam b", ""}, {"Cam A", ""}});
    // Positions count from 1. Zero, a negative number, an empty value and text that is no number
    // all give the first source; a leading space is skipped.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "cam b"}, {"0", "Cam A"}, {"1", "Cam A"}, {"", "Cam A"},
        {"x", "Cam A"}, {"-7", "Cam A"}, {" 2", "cam b"}, {"3", "CAM C"},
    };
    const std::string key = add("NDI", "NDI");
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(run("NDISelectSourceByIndex", key, value), "ok") << value;
        EXPECT_EQ(label(key), name) << "Value \"" << value << "\"";
    }
    EXPECT_EQ(input(key).title, "CAM C") << "the title followed the source it was named after";
    // 4 is one past the end of three sources. The second value is too large for 64 bits and must
    // not wrap round to a valid position.
    for (const char* beyond : {"4", "99999999999999999999"})
        EXPECT_EQ(run("NDISelectSourceByIndex", key, beyond), "NDI source index out of range (3 sources found)");
    // A refused call leaves the selection of the last good one in place.
    EXPECT_EQ(label(key), "CAM C");
}

// While discovery has nothing to show, the wait for a first list lets the
// event loop run (the frame clock is one of its timers), then fails.
TEST_F(NdiFunctions, AWaitForAFirstListKeepsTheEventLoopRunning)
{
    // Empty but marked as started, so no thread can fill it and the wait runs its full length.
    ScopedFinderList list({});
    const std::string key = add("NDI", "NDI");
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(run("NDISelectSourceByIndex", key, "1"), "NDI source index out of range (0 sources found)");
    // 15 times 100 ms is 1500 ms; the bound leaves room for timers that fire a little early.
    EXPECT_GE(waited.elapsed(), 1400) << "15 waits of 100 ms";
    // At 10 ms a tick, 1500 ms could bring about 150, so more than 20 holds on a slow machine too,
    // while a blocked loop would bring hardly any.
    EXPECT_GT(ticks, 20) << "the timers ran during the wait";
    EXPECT_EQ(label(key), "");
}

TEST_F(NdiFunctions, PtzGoesOverViscaToTheSourcesHostOnlyWhenAskedFor)
{
    // The part before the colon is the camera's host; the second source has no address at all.
    ScopedFinderList list({{"CAM 1", "cam.invalid:5961"}, {"CAM 2", ""}});
    // Replaces the name lookup, so the test needs no network. The failed lookup names the host it
    // was given, which proves that the call took the VISCA path.
    setPtzResolver([](const QString&) { return QHostAddress(); });  // no name resolves
    const std::string cam = add("NDI", "CAM 1", "CAM 1");
    const std::string unknown = add("NDI", "CAM 2", "CAM 2");
    // Calls the handler directly, because a call it declines is seen in its return value. Errors
    // of other types pass through and fail the test.
    const auto ptz = [&](const std::string& name, const std::string& key) -> std::string {
        try {
            return handleFunction(engine, name, makeFunctionCall(name, key)) ? "handled" : "declined";
        } catch (const ApiError& error) {
            return error.what();
        }
    };
    // Off: the receiver steers the camera (none runs here).
    EXPECT_EQ(ptz("PTZMoveLeft", cam), "declined");
    store.patchSettings([](AppSettings& s) { s.options.viscaOverNdi = true; });
    EXPECT_EQ(ptz("PTZMoveLeft", cam), "PTZ: unknown camera address cam.invalid") << "VISCA to the URL's host";
    EXPECT_EQ(ptz("PTZMoveToVirtualInputPosition", cam), "declined") << "never over VISCA";
    EXPECT_EQ(ptz("PTZMoveLeft", unknown), "declined") << "no address found";
    // Naming the NDI device type outright gives the same path as leaving the camera settings
    // unset.
    engine.patchInput(cam, [](InputState& in) { in.ptz = PtzState{.deviceType = "NDI PTZ"}; });
    EXPECT_EQ(ptz("PTZMoveLeft", cam), "PTZ: unknown camera address cam.invalid");
    engine.patchInput(cam, [](InputState& in) { in.ptz = PtzState{.deviceType = "Panasonic CGI PTZ"}; });
    EXPECT_EQ(ptz("PTZMoveLeft", cam), "declined") << "a camera protocol of its own: straight to the receiver";
    // The resolver is not part of the fixture, so it has to be put back by hand for the tests that
    // follow.
    setPtzResolver({});
}

}  // namespace
}  // namespace kvn::ndi
