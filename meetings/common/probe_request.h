#pragma once
// The request of a meeting module's test hook ("jitsi.session",
// "telemost.session"): a JSON object, read once for every hook, and its
// members with their fallbacks. GUI thread.
#include "model/json.h"

#include <string>

namespace kvn::meeting {

// Empty, with `request` filled, when `argument` is a JSON object and the
// application runs; else the hook's error text ("<hook> takes a JSON
// object", "<hook> needs the application").
std::string readProbeRequest(const std::string& hook, const std::string& argument, Json& request);
// A member of another type, or a missing one, gives the fallback.
std::string requestText(const Json& request, const char* key);
bool requestFlag(const Json& request, const char* key, bool fallback);

}  // namespace kvn::meeting
