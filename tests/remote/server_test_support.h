#pragma once
// What the server tests share: a program double behind the API backend (a
// show, settings, a recording executor, tally and activators with their
// events), and the waits that keep serving this thread's events.
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "app/call_gate.h"
#include "remote/api_backend.h"
#include "support/serve_events.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn::test {

// Emits what the engine emits on tally and activator changes, and what the
// store emits on changes of the show and the settings.
class EventSource : public QObject {
    Q_OBJECT
public:
Q_SIGNALS:
    void tallyChanged(const QString& tally);
    void acts(const QString& name, int index, const QString& value);
    void changed();
    void settingsChanged();
};

// The program as the servers see it, installed as the API backend for the
// fixture's lifetime.
struct ProgramDouble {
    ProgramDouble()
    {
        net::ApiBackend backend;
        backend.execute = [this](const FunctionCall& call, const Caller& caller) {
            calls.push_back(call);
            callers.push_back(caller);
            if (failWith)
                throw ApiError(*failWith);
            return std::string();
        };
        backend.show = [this]() -> const ProductionState& { return show; };
        backend.settings = [this]() -> const AppSettings& { return settings; };
        backend.tally = [this] { return tally; };
        backend.activators = [] {
            return net::ActivatorReader([](const std::string& name, int index) {
                return name == "Input" && index == 3 ? std::string("1") : std::string();
            });
        };
        backend.subscribe = [this](QObject* receiver, net::TallyListener onTally, net::ActsListener onActs) {
            QObject::connect(&events, &EventSource::tallyChanged, receiver, std::move(onTally));
            QObject::connect(&events, &EventSource::acts, receiver, std::move(onActs));
        };
        backend.serial = [this] { return serial; };
        backend.watch = [this](QObject* receiver, std::function<void()> onChange, std::function<void()> onSettings) {
            QObject::connect(&events, &EventSource::changed, receiver, std::move(onChange));
            QObject::connect(&events, &EventSource::settingsChanged, receiver, std::move(onSettings));
        };
        net::setApiBackend(backend);
    }
    ~ProgramDouble() { net::setApiBackend({}); }

    // Announces an edit of `show` or `tally`, as a patch of the store's does.
    void changed()
    {
        ++serial;
        Q_EMIT events.changed();
    }
    // The same for an edit of `settings`.
    void settingsChanged()
    {
        ++serial;
        Q_EMIT events.settingsChanged();
        Q_EMIT events.changed();
    }

    ProductionState show;
    AppSettings settings;
    std::string tally;
    std::vector<FunctionCall> calls;
    std::vector<Caller> callers;
    std::optional<std::string> failWith;
    std::uint64_t serial = 0;
    EventSource events;
};

}  // namespace kvn::test
