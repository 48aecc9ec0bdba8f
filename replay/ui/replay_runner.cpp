#include "replay/ui/replay_runner.h"

#include "model/function_call.h"
#include "replay/replay_engine.h"
#include "ui/windows/message_boxes.h"

#include <exception>

namespace kvn {

void runReplayFunction(ReplayEngine& replay, const std::string& name, const QString& value)
{
    FunctionCall call;
    call.params["Function"] = name;
    if (!value.isEmpty())
        call.params["Value"] = value.toStdString();
    try {
        replay.handle(name, call);
    } catch (const std::exception& error) {
        showToast(QString::fromUtf8(error.what()), kReplayToastMs);
    }
}

}  // namespace kvn
