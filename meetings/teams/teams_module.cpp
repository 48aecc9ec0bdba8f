// Module "teams": its table, the source factory of the "Teams" kind, the
// service, the six functions after the built-in table, the "teams" route,
// then the Teams inputs loaded before the factory existed are made again.
#include "meetings/teams/teams_module.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/teams/teams_link.h"
#include "meetings/teams/teams_meeting_session.h"
#include "meetings/teams/teams_windows.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

namespace kvn::teams {

namespace {

meeting::JoinExtras joinExtras(const QString& text)
{
    Link link;
    parseLink(text, link);
    return {.meeting = link.meetingId.isEmpty() ? QStringLiteral("meeting") : link.meetingId};
}

}  // namespace

meeting::ModuleTable teamsTable()
{
    const std::string forms = linkForms().toStdString();
    meeting::ModuleTable table;
    table.typeName = "Teams";
    table.route = "teams";
    table.prefix = "Teams";
    table.logPrefix = "Teams:";
    table.captureName = "teams:return";
    table.managerDialog = "teamsManager";
    table.managerName = QStringLiteral("Teams Manager");
    table.brand = QStringLiteral("Teams");
    table.brandColour = QColor(74, 155, 240);
    table.texts.addInputFirst = QStringLiteral("Add a Teams input first");
    table.texts.linkNotSet = QStringLiteral("The meeting link is not set (Teams Setup)");
    table.texts.noInput = "No Teams input";
    table.texts.invalidLink = "Value must be a meeting link (" + forms + ")";
    table.texts.noLink = "No meeting link: Value = " + forms;
    table.texts.waiting = QStringLiteral("Waiting in the lobby — somebody in the meeting has to let Kavren in");
    table.texts.waitingCard = QStringLiteral("Waiting in the lobby to be let in");
    table.texts.help[0] = "Join a Microsoft Teams meeting: Value = the meeting link (" + forms + ").";
    table.texts.help[1] = "Leave the Teams meeting of the Teams inputs.";
    table.texts.help[2] = "Mute Kavren's microphone (the return audio) in the Teams meeting.";
    table.texts.help[3] = "Unmute Kavren's microphone in the Teams meeting.";
    table.texts.help[4] = "Show the participant named Value on this Teams input.";
    table.texts.help[5] = "Show or hide the Teams Manager.";
    table.sound = meeting::SoundRouting::MixOnly;
    table.views = meeting::ViewRequest::Height;
    table.extra = meeting::StatusExtra::Talking;
    table.connectResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = [](meeting::MeetingSession::Callbacks callbacks, QObject* parent) {
        return makeMeetingSession(std::move(callbacks), parent);
    };
    return table;
}

meeting::MeetingModule& teamsModule()
{
    static meeting::MeetingModule module(teamsTable());
    return module;
}

TeamsSource::TeamsSource(const InputState& input) : MeetingSource(input, teamsModule().bindings()) {}

}  // namespace kvn::teams

namespace kvn {

KVN_MODULE(60, teams)

void kvn_module_init_teams(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("Teams", [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<teams::TeamsSource>(input);
        });
    meeting::MeetingModule& module = teams::teamsModule();
    module.ensureService({}, meeting::engineReturnPorts(context.engine));
    meeting::registerUi(teams::teamsUi(), context);
    if (context.functions)
        context.functions->add("Input", module.functions());
    context.httpRoutes.add({"teams", [](const HttpRequest&) { return teams::teamsModule().stateReply(); }});
    if (context.engine)
        for (const std::string& key : module.moduleInputs())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
