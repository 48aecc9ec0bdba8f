#pragma once
// The running program as the control API reaches it: the function executor
// and the current show and settings. The engine sets it once at start-up
// (execute: kvn::Engine::execute; show and settings: the store's); tests set
// fakes. Used on the GUI thread only.
#include <functional>
#include <string>

namespace kvn {
struct AppSettings;
struct FunctionCall;
struct ProductionState;
}  // namespace kvn

namespace kvn::net {

struct ApiBackend {
    // Runs a named function and returns its result text (often empty);
    // throws kvn::ApiError, or another std::exception, with the caller's
    // error text. Unset: every call fails with "Function not found: <name>".
    std::function<std::string(const FunctionCall&)> execute;
    // The current show and machine settings. Unset: a default show and the
    // default settings.
    std::function<const ProductionState&()> show;
    std::function<const AppSettings&()> settings;
};

void setApiBackend(ApiBackend backend);
const ApiBackend& apiBackend();

const ProductionState& currentShow();
const AppSettings& currentSettings();

}  // namespace kvn::net
