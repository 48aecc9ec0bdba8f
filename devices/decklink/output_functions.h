#pragma once
// The named functions of DeckLink playout: "DeckLinkOutputStart",
// "DeckLinkOutputStop" and "DeckLinkOutputStartStop" over the External
// slots whose renderer is a DeckLink device, and the capture self-test of
// the test harness ("__DeckLinkCaptureTest"). Failures are kvn::ApiError
// with the user's text. GUI thread.
#include "model/function_registry.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class Compositor;
struct AppSettings;
struct ExternalOutput;

namespace decklink {

// The External slots a Value names, ascending: for a stop with an empty
// value every running one; else the DeckLink slots among the first four
// (renderer on, device "decklink:<key>") that the value names by number
// ("1" … "4") or by the device's display name, all of them for an empty
// value. `displayName` gives a device key's display name, none when the
// device is not there.
std::vector<int> resolveExternals(const std::string& value, bool stop, const std::vector<ExternalOutput>& slots,
                                  const std::vector<int>& running,
                                  const std::function<std::optional<QString>(const QString& key)>& displayName);

// Starts, stops or toggles the outputs the value names; a start that fails
// leaves the others going and is named in the error ("External n: …", joined by "; ").
void runExternals(const std::string& function, const std::string& value, const AppSettings& settings);

// The catalogue entries (group "Output") and the hidden self-test.
std::vector<FunctionRegistration> outputFunctionRegistrations(std::function<Compositor*()> compositor);

}  // namespace decklink
}  // namespace kvn
