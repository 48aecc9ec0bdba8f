#pragma once
// The test hook "sdiOutput": an output's SDI record as a running DeckLink
// output would start it, for scripts without a playback card. Its argument
//   {"index": 0 (the 0-based External number), "device": "", "fps": 25,
//    "caps": {…}} starts one; {"index": 0, "stop": true} stops it.
// Answers "started", "stopped" or "bad json". The frames are never
// prepared: what the functions queue waits there. GUI thread.
#include <string>

namespace kvn::sdi {

std::string outputTestHook(const std::string& argument);

}  // namespace kvn::sdi
