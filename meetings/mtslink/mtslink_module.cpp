// Module "mtslink": its table, the source factory of the "MtsLink" kind, the
// service, the six functions, the "mtslink" route, then the MTS Link inputs
// loaded before the factory existed are made again.
#include "meetings/mtslink/mtslink_module.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_meeting_session.h"
#include "meetings/mtslink/mtslink_windows.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

namespace kvn::mtslink {

namespace {

// The meeting is named by its event number.
meeting::JoinExtras joinExtras(const QString& text)
{
    Link link;
    parseLink(text, link);
    return {.meeting = link.eventId, .kontur = false, .brand = {}};
}

}  // namespace

meeting::ModuleTable mtsLinkTable()
{
    const std::string form = linkForm().toStdString();
    meeting::ModuleTable table;
    table.typeName = "MtsLink";
    table.route = "mtslink";
    table.prefix = "MtsLink";
    table.logPrefix = "MTS Link:";
    table.captureName = "mtslink:return";
    table.managerDialog = "mtslinkManager";
    table.managerName = QStringLiteral("MTS Link Manager");
    table.brand = QStringLiteral("MTS Link");
    table.brandColour = QColor(227, 6, 19);
    table.texts.addInputFirst = QStringLiteral("Add an MTS Link input first");
    table.texts.linkNotSet = QStringLiteral("The meeting link is not set (MTS Link Setup)");
    table.texts.noInput = "No MTS Link input";
    table.texts.invalidLink = "Value must be a meeting link (" + form + ")";
    table.texts.noLink = "No meeting link: Value = " + form;
    table.texts.help[0] = "Join an MTS Link meeting: Value = the meeting link (" + form + ").";
    table.texts.help[1] = "Leave the MTS Link meeting of the MTS Link inputs.";
    table.texts.help[2] = "Mute Kavren's microphone (the return audio) in the MTS Link meeting.";
    table.texts.help[3] = "Unmute Kavren's microphone in the MTS Link meeting.";
    table.texts.help[4] = "Show the participant named Value on this MTS Link input.";
    table.texts.help[5] = "Show or hide the MTS Link Manager.";
    table.sound = meeting::SoundRouting::MixOnly;
    table.views = meeting::ViewRequest::Height;
    table.extra = meeting::StatusExtra::Talking;
    table.connectResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return canonicalLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = [](meeting::MeetingSession::Callbacks callbacks, QObject* parent) {
        return makeMeetingSession(std::move(callbacks), parent);
    };
    return table;
}

meeting::MeetingModule& mtsLinkModule()
{
    static meeting::MeetingModule module(mtsLinkTable());
    return module;
}

MtsLinkSource::MtsLinkSource(const InputState& input) : MeetingSource(input, mtsLinkModule().bindings()) {}

}  // namespace kvn::mtslink

namespace kvn {

KVN_MODULE(61, mtslink)

void kvn_module_init_mtslink(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("MtsLink", [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<mtslink::MtsLinkSource>(input);
        });
    meeting::MeetingModule& module = mtslink::mtsLinkModule();
    module.ensureService({}, meeting::engineReturnPorts(context.engine));
    meeting::registerUi(mtslink::mtsLinkUi(), context);
    if (context.functions)
        context.functions->add("Input", module.functions());
    context.httpRoutes.add({"mtslink", [](const HttpRequest&) { return mtslink::mtsLinkModule().stateReply(); }});
    if (context.engine)
        for (const std::string& key : module.moduleInputs())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
