#pragma once
// The output functions that the rest of the program calls by name:
// recording, the MultiCorder, the External output, streams, SRT outputs,
// the NDI and OMT switches, snapshots, full-screen outputs, output sources,
// the recording log and the streaming destinations' texts. GUI thread.
#include <vector>

namespace kvn {

class Outputs;
struct FunctionRegistration;

// Their registrations, each step acting on `outputs` and on the engine of
// the call.
std::vector<FunctionRegistration> outputFunctions(Outputs& outputs);

}  // namespace kvn
