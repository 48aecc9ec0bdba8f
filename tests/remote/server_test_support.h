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
#include <optional>
#include <string>
#include <vector>

namespace kvn::test {

// Emits what the engine emits on tally and activator changes.
class EventSource : public QObject {
    Q_OBJECT
public:
Q_SIGNALS:
    void tallyChanged(const QString& tally);
    void acts(const QString& name, int index, const QString& value);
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
        backend.activator = [](const std::string& name, int index) {
            return name == "Input" && index == 3 ? std::string("1") : std::string();
        };
        backend.subscribe = [this](QObject* receiver, net::TallyListener onTally, net::ActsListener onActs) {
            QObject::connect(&events, &EventSource::tallyChanged, receiver, std::move(onTally));
            QObject::connect(&events, &EventSource::acts, receiver, std::move(onActs));
        };
        net::setApiBackend(backend);
    }
    ~ProgramDouble() { net::setApiBackend({}); }

    ProductionState show;
    AppSettings settings;
    std::string tally;
    std::vector<FunctionCall> calls;
    std::vector<Caller> callers;
    std::optional<std::string> failWith;
    EventSource events;
};

}  // namespace kvn::test
