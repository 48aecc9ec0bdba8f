#pragma once
// The insight module's loudness half: the "Loudness" functions and the two
// diagnostic ones, the web route "loudness", the dialogs and the "Loudness
// Meter" window entry, the status tile, and the self-test runs. GUI thread
// unless a line says otherwise.
#include "app/http_routes.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {
struct FunctionCall;
struct ModuleContext;
class LoudnessService;
class Store;
}  // namespace kvn

namespace kvn::loud {
struct SelfTestCase;
}

namespace kvn::insight {

// Registers everything above in the context and starts the process service;
// a service that cannot start is logged and the program goes on.
void initLoudness(const ModuleContext& context);

// The five "Loudness" functions and "__LoudnessSelfTest" / "__LoudnessDump"
// on `service` and the settings of `store`: false for any other name; a
// rejected Value throws ApiError before anything changed.
bool handleLoudnessFunction(LoudnessService& service, Store& store, const std::string& name,
                            const FunctionCall& call);
// Any request: 200 with the status document.
HttpReply loudnessRoute(const LoudnessService& service, const HttpRequest& request);

// Starts a self-test on a thread of its own and returns at once; `done`
// gets the cases on the GUI thread. Runs may overlap.
void startSelfTest(std::function<void(std::vector<loud::SelfTestCase>)> done);
// Cancels every self-test still running and joins its thread; their results
// are dropped. Called at about-to-quit.
void stopSelfTests();
// One "[loudness-selftest] …" line per case and the passed count, to
// standard output, flushed.
void printSelfTest(const std::vector<loud::SelfTestCase>& cases);
// The report as printSelfTest writes it.
std::string selfTestReport(const std::vector<loud::SelfTestCase>& cases);

// The windows (loudness_meter_window.cpp, loudness_self_test_window.cpp).
void openLoudnessMeter();
void openLoudnessSelfTest();

}  // namespace kvn::insight
