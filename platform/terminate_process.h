#pragma once
// Ends another process at once (a hung helper process of ours). Refuses our
// own process and ids that are not above 0; false when it could not be ended.
namespace kvn {

bool terminateProcess(long long pid);

}  // namespace kvn
