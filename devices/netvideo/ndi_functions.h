#pragma once
// The functions that act on an NDI input: "NDISelectSourceByName",
// "NDISelectSourceByIndex", "NDICommand", "NDIStartRecording" and
// "NDIStopRecording" (registered in group "NDI"), the PTZ names the PTZ
// module declines for an NDI input (offered to the module function
// handlers), and the tally every NDI receiver is told. GUI thread.
#include <string>
#include <vector>

namespace kvn {

class Engine;
class Store;
struct FunctionCall;
struct FunctionRegistration;

namespace ndi {

// The NDI functions' registrations. An input that is no NDI receiver (none,
// another type, a desktop capture) answers "<name> needs an NDI input
// (Input parameter or the Preview input)".
std::vector<FunctionRegistration> functionRegistrations();

// A call whose name begins with "NDI" or "PTZ", on the input "Input" names,
// else on the preview input: true when handled; false to let the next
// handler try (no NDI receiver input, a name it does not know). Failures
// throw kvn::ApiError.
bool handleFunction(Engine& engine, const std::string& name, const FunctionCall& call);

// Points the input at a source, in one structural patch: deviceLabel becomes
// the name, and so does the title when it was empty, the old source name or
// "NDI". Any name is taken; an unknown key changes nothing.
void selectSource(Store& store, const std::string& inputKey, const std::string& sourceName);

// Tells every running NDI receiver (virtual copies aside) whether its input
// is on programme and on preview; each receiver sends only changes.
void syncTally(Engine& engine);

}  // namespace ndi
}  // namespace kvn
