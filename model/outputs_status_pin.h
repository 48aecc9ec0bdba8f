#pragma once
// True while a test sets the run-time output status fields itself (the
// harness's hook "setOutputsStatus"): the output controller then leaves
// them alone. GUI thread.
namespace kvn {

bool& outputsStatusPinned();

}  // namespace kvn
