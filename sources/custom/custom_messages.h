#pragma once
// What a Custom input's Python host writes on its standard output, one
// JSON object a line, read into records: its greeting, a script's "ready"
// with its ports and controls, a "configured" and each frame's "done".
// Pure functions of a line or of its message; any thread (the worker's).
#include "model/json.h"
#include "sources/custom/custom_controls.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::custom {

// A line as a message: a JSON object, or none (the worker skips the line).
std::optional<Json> childMessage(std::string_view line);
// The message's "t" when it is a string, else empty.
std::string messageKind(const Json& message);
// The message's "err": a string as it is, any other value as its JSON; none
// without one.
std::optional<std::string> messageError(const Json& message);

struct Greeting {
    bool fatal = false;         // "t" is "fatal"
    std::string error;          // fatal: its "err", else "error"
    bool numpyMissing = false;  // fatal: its "code" is "numpy"
    std::string python;         // the versions the host names
    std::string numpy;
};
Greeting readGreeting(const Json& message);

struct Ready {
    std::vector<PortDef> ports;        // those with a name: kind "video" and label the name unless given
    std::vector<ControlDef> controls;  // those with a name
    std::string error;                 // "err" when it is a string
};
Ready readReady(const Json& message);

struct Done {
    std::optional<std::string> error;  // messageError
    bool video = false;   // a picture is in the output slot
    bool premul = false;  // ... with premultiplied alpha
    bool audio = false;   // the script makes sound
    std::optional<Json> set;  // control values to set: a non-empty object
    double ms = 0;        // the script's own time for the frame
};
Done readDone(const Json& message);

}  // namespace kvn::custom
