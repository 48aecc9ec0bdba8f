#pragma once
// The web route "custom": every custom input's health, ports and controls
// as one compact JSON array, in the production's input order. GUI thread.
#include <string>

namespace kvn {
struct HttpReply;
struct HttpRequest;
struct InputState;
}  // namespace kvn

namespace kvn::custom {

// The type text is exactly "Custom".
bool isCustomInput(const InputState& input);
// Reads nothing of the request: "[]" without custom inputs.
HttpReply statusRoute(const HttpRequest& request);

}  // namespace kvn::custom
