// The preset functions every control reaches: "OpenPreset", "SavePreset" and
// "LastPreset".
#include "model/api_error.h"
#include "model/preset_formats.h"
#include "model/presets.h"
#include "model/store.h"

#include <algorithm>
#include <iterator>

namespace kvn {

namespace {

struct PresetFunction {
    const char* name;
    void (Presets::*run)(const FunctionCall&);
};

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

bool Presets::handleFunction(const std::string& name, const FunctionCall& call)
{
    static const PresetFunction functions[] = {
        {"OpenPreset", &Presets::openFunction},
        {"SavePreset", &Presets::saveFunction},
        {"LastPreset", &Presets::lastPresetFunction},
    };
    const auto it = std::find_if(std::begin(functions), std::end(functions),
                                 [&](const PresetFunction& f) { return name == f.name; });
    if (it == std::end(functions))
        return false;
    try {
        (this->*it->run)(call);
    } catch (const ApiError&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiError(e.what());
    }
    return true;
}

void Presets::openFunction(const FunctionCall& call)
{
    const QString path = QString::fromStdString(call.value());
    if (path.isEmpty())
        return;
    requirePresetFile(path, "open");
    open(path, false);
}

void Presets::saveFunction(const FunctionCall& call)
{
    QString path = QString::fromStdString(call.value());
    if (path.isEmpty() && store_.state.presetPath)
        path = QString::fromStdString(*store_.state.presetPath);
    if (path.isEmpty())
        return;
    requirePresetFile(path, "save");
    save(path);
}

void Presets::lastPresetFunction(const FunctionCall&) { open(lastPath(), true); }

}  // namespace kvn
