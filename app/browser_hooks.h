#pragma once
// Hooks through which the input cards and monitors reach the pages of
// browser inputs without linking the web engine: empty until the browser
// module fills them at its init. Positions are fractions of the input's
// picture (x from the left, y from the top). GUI thread.
#include <functional>
#include <string>
#include <utility>

class QEvent;

namespace kvn {

// Sends `event` to the page of the input; false when the input has no page or
// does not take that kind of event now (the caller then handles it).
using BrowserEventForwarder = std::function<bool(const std::string& input, QEvent* event, std::pair<double, double>)>;
BrowserEventForwarder& browserEventForwarder();
// The same hook, as the monitors' forwarders call it.
BrowserEventForwarder& browserInputHook();

// Whether the input's page takes the mouse and the keyboard.
using BrowserInteractionFlags = std::function<std::pair<bool, bool>(const std::string& input)>;
BrowserInteractionFlags& browserInteractionFlags();

}  // namespace kvn
