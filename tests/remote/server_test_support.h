#pragma once
// What the server tests share: a program double behind the API backend (a
// show, settings, a recording executor, tally and activators with their
// events) and a way to run a client on a thread of its own while this (the
// GUI) thread serves the work the servers hand over.
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "remote/api_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace kvn::test {

// Serves this thread's events until `done` holds; false after `ms`.
inline bool serveUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void serveFor(int ms)
{
    serveUntil([] { return false; }, ms);
}

// Runs `client` on its own thread and serves this thread's events until it
// returns; its result.
template <class F> auto whileServing(F client) -> std::invoke_result_t<F&>
{
    std::optional<std::invoke_result_t<F&>> result;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        result.emplace(client());
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    thread.join();
    QCoreApplication::processEvents();
    return std::move(*result);
}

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
        backend.execute = [this](const FunctionCall& call) {
            calls.push_back(call);
            if (failWith)
                throw ApiError(*failWith);
            return std::string();
        };
        backend.show = [this]() -> const ProductionState& { return show; };
        backend.settings = [this]() -> const AppSettings& { return settings; };
        backend.tally = [this] { return tally; };
        backend.activator = [this](const std::string& name, int index) {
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
    std::optional<std::string> failWith;
    EventSource events;
};

}  // namespace kvn::test
