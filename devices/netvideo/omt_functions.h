#pragma once
// The functions that act on an OMT input: "OMTPreviewOn", "OMTPreviewOff",
// "OMTSelectSourceByName" and "OMTSelectSourceByIndex" (registered in group
// "OMT"), and the tally every OMT receiver is told. GUI thread.
#include <string>
#include <vector>

namespace kvn {

class Engine;
class Store;
struct FunctionCall;
struct FunctionRegistration;

namespace omt {

// The OMT functions' registrations. An input that is no OMT receiver (none,
// another type, a desktop capture) answers "<name> needs an OMT input
// (Input parameter or the Preview input)".
std::vector<FunctionRegistration> functionRegistrations();

// A call whose name begins with "OMT", on the input "Input" names, else on
// the preview input: true when handled; false to let the next handler try.
// Failures throw kvn::ApiError.
bool handleFunction(Engine& engine, const std::string& name, const FunctionCall& call);

// Points the input at a source, in one structural patch: deviceLabel becomes
// the name, and so does the title when it was empty, the old source name or
// "OMT". An unknown key changes nothing.
void selectSource(Store& store, const std::string& inputKey, const std::string& sourceName);

// Tells every running OMT receiver (virtual copies aside) whether its input
// is on programme and on preview; each receiver sends only changes.
void syncTally(Engine& engine);

}  // namespace omt
}  // namespace kvn
