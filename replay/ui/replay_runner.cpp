/*
 * Packs a control's function name and value into a FunctionCall for the engine, turns a
 * std::exception into a toast, and sends a list of clip files down the same path as a single call.
 */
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

void importClipFiles(ReplayEngine& replay, const QStringList& files)
{
    QStringList importable;
    QStringList refused;
    for (const QString& file : files)
        (file.contains(QLatin1Char('|')) ? refused : importable).append(file);
    if (!refused.isEmpty())
        showToast(QStringLiteral("Not imported, \"|\" in the file name: %1").arg(refused.join(QStringLiteral(", "))),
                  kReplayToastMs);
    // All accepted files travel in one call: a.mov and b.mov become the value "a.mov|b.mov". With
    // none left, nothing is called.
    if (!importable.isEmpty())
        runReplayFunction(replay, "ReplayImportClip", importable.join(QLatin1Char('|')));
}

}  // namespace kvn
