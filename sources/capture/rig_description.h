#pragma once
// The fake camera rig as scripts describe it (JSON), and the commands that
// plug devices in and out while the program runs.
#include <string>

namespace kvn {

// Runs one rig command and answers "ok" or an error text:
//   {"devices": [{"id", "name", "colour": "#RRGGBB", "answer": "opens"|"hangs"|"refuses",
//                 "refuseCode": "80070005", "mediaFoundation", "decodesMjpg", "plugged",
//                 "formats": [{"subtype", "width", "height", "fps", "minFps", "maxFps", "interlaced"}]}]}
//   {"unplug": id-or-name}, {"plug": id-or-name}, {"reset": true},
//   {"colour": {"device": id-or-name, "colour": "#RRGGBB"}},
//   {"changeFormat": {"device": id-or-name, "format": {...}}}
std::string runRigCommand(const std::string& json);

// {"kind": "Camera"|"Microphone", "status": "granted"|"denied"|"undetermined",
//  "answer": ...} sets the permission double; "clear" removes it; "checks"
// answers {"Camera": n, "Microphone": m}, the checks of each kind so far.
std::string runPermissionCommand(const std::string& json);

// [{"name", "channels", "signal": "silence"|"tone"|"marks", "default", "playback"}]
// replaces the Null audio devices.
std::string runNullAudioCommand(const std::string& json);

}  // namespace kvn
