#pragma once
// Helpers of the engine tests that run functions and triggers: the log
// lines a test caused, and a function that only notes its calls.
#include "engine/engine.h"
#include "model/store.h"
#include "support/test_functions.h"

#include <QtGlobal>
#include <algorithm>
#include <string>
#include <vector>

namespace kvn::test {

// Collects the messages logged while it lives.
class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    // How many lines contain `text`.
    int count(const std::string& text) const
    {
        return int(std::ranges::count_if(lines(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    const std::vector<std::string>& all() const { return lines(); }

private:
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines().push_back(message.toStdString());
    }

    QtMessageHandler previous_;
};

// A module function "Note" that records the Value (and the Input) of every call.
struct CallNotes {
    std::vector<std::string> values;
    std::vector<FunctionCall> calls;

private:
    ScopedFunctions function_{{{.name = "Note",
                                .params = {FunctionParam::Input, FunctionParam::Value},
                                .runCall =
                                    [this](const FunctionCall& call) {
                                        values.push_back(call.value());
                                        calls.push_back(call);
                                    }}}};
};

inline InputTrigger makeTrigger(const std::string& event, const std::string& function, const std::string& value = {},
                                const std::string& input = {})
{
    return InputTrigger{.trigger = event, .function = function, .input = input, .value = value};
}

inline void addTrigger(Store& store, const std::string& key, const InputTrigger& trigger)
{
    store.inputByKey(key)->triggers.push_back(trigger);
}

}  // namespace kvn::test
