#pragma once
// The running program as the control API reaches it: the function executor,
// the current show and settings, tally and activators, the compositor's
// pictures and a few engine facts. The engine sets it once at start-up;
// tests set fakes. Every field may be unset: the API then answers as a
// program without that part would. Used on the GUI thread only; the
// readers it makes (meters, activators) are read on any thread.
#include "model/save_reports.h"
#include "remote/meter_reader.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
class Compositor;
struct AppSettings;
struct Caller;
struct SourceStatus;
struct FunctionCall;
struct ProductionState;
class WriteSetters;
}  // namespace kvn

namespace kvn::net {

using TallyListener = std::function<void(const QString& tally)>;
using ActsListener = std::function<void(const QString& name, int index, const QString& value)>;
// The value of an activator (name, input number or 0); empty when none.
using ActivatorReader = std::function<std::string(const std::string& name, int index)>;

struct ApiBackend {
    // Runs a named function that came in by `source` (app/call_gate.h) and
    // returns its result text (often empty); throws kvn::ApiError, or
    // another std::exception, with the caller's error text. Unset: every
    // call fails with "Function not found: <name>".
    std::function<std::string(const FunctionCall&, const Caller&)> execute;
    // The current show and machine settings. Unset: a default show and the
    // default settings.
    std::function<const ProductionState&()> show;
    std::function<const AppSettings&()> settings;
    // Who set the places the program writes to (model/write_setters.h), for
    // the gate's folders. Unset: none was set from elsewhere.
    std::function<const WriteSetters&()> writeSetters;

    // The tally text: one character per input in input order, "1" on air,
    // "2" in preview, "0" neither. Unset: empty.
    std::function<std::string()> tally;
    // The activators' values of the last publication, for a reader on any
    // thread for as long as it keeps them. Unset: none.
    std::function<ActivatorReader()> activators;
    // Calls the listeners on every tally change and every changed activator
    // for as long as `receiver` lives. Unset: no events.
    std::function<void(QObject* receiver, TallyListener, ActsListener)> subscribe;
    // A number that moves with every change of the show or the settings
    // announced (the store's serial). Unset: every reading counts as moved.
    std::function<std::uint64_t()> serial;
    // Calls `changed` after changes of the show (at most once per
    // event-loop turn) and of the save failures, and `settingsChanged` as the
    // settings change, for as long as `receiver` lives. Unset: no events.
    std::function<void(QObject* receiver, std::function<void()> changed, std::function<void()> settingsChanged)>
        watch;

    // The meter levels of an input, the master or a bus. Unset: 0 and 0.
    MeterReader meters;
    // The same for a reader on any thread, for as long as it is kept: the
    // levels as `meters` would read them when asked. Made on the GUI
    // thread. Unset: such a reader has what `meters` read as it was made.
    std::function<MeterReader()> tickMeters;

    // The compositor, with the GPU made current on the calling thread; null
    // without one. Unset: no pictures.
    std::function<Compositor*()> compositor;
    // The key of the input a reference names (number, title, key, "preview",
    // "active", ...); none when nothing matches. Unset: none.
    std::function<std::optional<std::string>(const std::string& reference)> inputKey;
    // One more (+1) or one fewer (-1) reader that needs the multiview drawn.
    std::function<void(int delta)> multiviewUsers;

    // The genlock input's key (empty: none) and whether it is locked.
    std::function<std::string()> genlockInput;
    std::function<bool()> genlockLocked;
    // Fills `out` from the running source of the input; false when it has
    // none or the source pairs no fill and key.
    std::function<bool(const std::string& key, SourceStatus& out)> fillKey;
    // The status line of the replay fly-through worker.
    std::function<std::string()> flyWorkerStatus;
    // The saves that failed and stand (model/save_reports.h). Unset: none.
    std::function<std::vector<SaveFailure>()> saveFailures;
};

// Servers reading the published state follow the new one at once.
void setApiBackend(ApiBackend backend);
const ApiBackend& apiBackend();

const ProductionState& currentShow();
const AppSettings& currentSettings();
const WriteSetters& currentWriteSetters();

}  // namespace kvn::net
