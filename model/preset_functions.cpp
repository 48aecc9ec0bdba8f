// The preset functions every control reaches: "OpenPreset", "SavePreset" and
// "LastPreset".
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/later_reply.h"
#include "model/preset_formats.h"
#include "model/preset_host.h"
#include "model/presets.h"
#include "model/store.h"


namespace kvn {

namespace {

QString presetSuffixes()
{
    QString list = ".kavr, .kavrz";
    for (const PresetFormat& format : presetFormats())
        list += ", ." + format.suffix;
    return list;
}

// These functions reach the network API, so they touch preset files only:
// any other name could read or overwrite a file that is no preset.
void requirePresetFile(const QString& path, const char* action)
{
    if (path.endsWith(".kavr", Qt::CaseInsensitive) || path.endsWith(".kavrz", Qt::CaseInsensitive) ||
        findPresetFormat(path))
        return;
    throw ApiError(std::string("Unable to ") + action + " " + path.toStdString() + ": not a preset file (" +
                   presetSuffixes().toStdString() + ")");
}

}  // namespace

std::vector<FunctionRegistration> Presets::functions()
{
    using Step = void (Presets::*)(const FunctionCall&);
    // A step's own failures (a file that cannot be read) reach the caller as its text.
    const auto step = [this](Step run) {
        return [this, run](const FunctionCall& call) {
            try {
                (this->*run)(call);
            } catch (const ApiError&) {
                throw;
            } catch (const std::exception& e) {
                throw ApiError(e.what());
            }
        };
    };
    const FunctionParams path{FunctionParam::Value};
    return {{.name = "OpenPreset", .params = path, .runCall = step(&Presets::openFunction), .files = valueFileRead},
            {.name = "SavePreset", .params = path, .runCall = step(&Presets::saveFunction), .files = valueFileWritten},
            {.name = "LastPreset", .runCall = step(&Presets::lastPresetFunction)},
            {.name = "AllowPresetProcesses",
             .help = "Start, load and open what a preset made elsewhere holds (its Custom inputs' Python scripts, "
                     "Browser pages from files, VST3 plug-ins from outside the VST folders, triggers, Scheduler "
                     "events and MIDI activators) and trust that preset file from now on. Only from Kavren's own "
                     "window on this computer.",
             .runCall = step(&Presets::allowFunction),
             .reach = FunctionReach::LocalOnly}};
}

void Presets::allowFunction(const FunctionCall&)
{
    const HeldItems released = allowHeldPrograms();
    if (host_)
        host_->answer(released.total() == 0 ? "Nothing is held" : "Allowed " + released.text());
}

void Presets::openFunction(const FunctionCall& call)
{
    const QString path = QString::fromStdString(call.value());
    if (path.isEmpty())
        return;
    requirePresetFile(path, "open");
    openAnswering(path, false);
}

void Presets::openAnswering(const QString& path, bool isLast)
{
    std::shared_ptr<LaterReply> reply = answerLater();
    reply->setPending("Still opening " + path.toStdString());
    openBeside(
        path, isLast,
        [reply](const std::string* error, const PresetOpened& opened) {
            if (error)
                reply->fail(*error);
            else
                reply->succeedWithNotice(opened.notice());
        },
        host_ ? host_->caller() : Caller{});
}

void Presets::saveFunction(const FunctionCall& call)
{
    QString path = QString::fromStdString(call.value());
    if (path.isEmpty() && store_.state.presetPath)
        path = QString::fromStdString(*store_.state.presetPath);
    if (path.isEmpty())
        return;
    requirePresetFile(path, "save");
    // Held and judged here, at the call, as its caller: the save beside
    // writes beneath that folder, never by the path again.
    const HeldFile file = host_ ? host_->holdWrittenFile(path) : holdNow(path);
    std::shared_ptr<LaterReply> reply = answerLater();
    reply->setPending("Still saving " + path.toStdString());
    // A file saved for a caller past this user holds none of the
    // operator's secrets as written.
    const SecretsWritten secrets =
        host_ && pastThisUser(host_->caller()) ? SecretsWritten::LeftOut : SecretsWritten::Kept;
    saveBeside(
        file, path,
        [reply](const std::string* error) {
            if (error)
                reply->fail(*error);
            else
                reply->succeed();
        },
        secrets);
}

void Presets::lastPresetFunction(const FunctionCall&) { openAnswering(lastPath(), true); }

}  // namespace kvn
