/*
 * Small helpers without state of their own, which read the module's counters and status or turn
 * parameters and choice lists into what the widgets take.
 */
#include "meetings/common/windows/module_ui.h"

#include "meetings/common/meeting_module.h"
#include "model/store.h"

namespace kvn::meeting {

std::uint64_t windowStamp(const ModuleUi& ui)
{
    // The shift keeps small values of the two counters in separate bits: change count 3 with
    // serial 1 gives 3 ^ 1048576 = 1048579.
    return ui.module.changeCount() ^ (ui.module.store().serial() << 20);
}

bool meetingActive(const ModuleUi& ui)
{
    const QString state = ui.module.statusSnapshot().state;
    // A state other than these two counts as active, including one added later.
    return state != QLatin1String("idle") && state != QLatin1String("failed");
}

std::string paramText(const Json& params, const char* name, const std::string& fallback)
{
    const auto found = params.find(name);
    return found != params.end() && found->is_string() ? found->get<std::string>() : fallback;
}

QStringList choiceTexts(const std::vector<std::string>& values)
{
    QStringList out;
    for (const std::string& value : values)
        out << QString::fromStdString(value);
    return out;
}

}  // namespace kvn::meeting
