#pragma once
// VB.NET script text to the JavaScript the runner evaluates, line for line:
// line k of the result holds what begins on line k of the source, so the
// engine's error lines are the source's. Never fails: what it does not
// know comes out as text the engine rejects when the script runs. Any
// thread.
#include <string>

namespace kvn {

// UTF-8 VB.NET in, UTF-8 JavaScript out.
std::string translateVbNet(const std::string& vb);

}  // namespace kvn
