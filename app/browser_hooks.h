#pragma once
// Hooks through which the input cards and monitors reach the pages of
// browser inputs without linking the web engine: the browser module
// installs them at its init; without them no page takes an event. Positions
// are fractions of the input's picture (x from the left, y from the top).
// GUI thread.
#include "model/hook_registry.h"

#include <string>
#include <utility>

class QEvent;

namespace kvn {

class BrowserHooks : public HookRegistry {};

// Sends `event` to the page of the input; false when the input has no page or
// does not take that kind of event now (the caller then handles it).
inline constexpr HookSlot<bool(const std::string& input, QEvent* event, std::pair<double, double> at)> kBrowserEvent{
    "browserEvent"};
// Whether the input's page takes the mouse and the keyboard.
inline constexpr HookSlot<std::pair<bool, bool>(const std::string& input)> kBrowserInteraction{"browserInteraction"};

// The process-wide hooks, created on first use; the program's context holds them.
BrowserHooks& browserHooks();

}  // namespace kvn
