// Module "teams": its table, then the meeting module's init (the "Teams"
// source factory, the service, the windows, the six functions, the "teams"
// route, the Teams inputs loaded before the factory existed made again).
#include "meetings/teams/teams_module.h"

#include "meetings/common/windows/module_init.h"
#include "meetings/teams/teams_link.h"
#include "meetings/teams/teams_meeting_session.h"
#include "meetings/teams/teams_windows.h"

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
    meeting::ModuleTable table = meeting::standardTable(
        {.typeName = "Teams", .route = "teams", .name = QStringLiteral("Teams"), .article = QStringLiteral("a"), .linkForms = forms});
    table.brandColour = QColor(74, 155, 240);
    table.texts.waiting = QStringLiteral("Waiting in the lobby — somebody in the meeting has to let Kavren in");
    table.texts.waitingCard = QStringLiteral("Waiting in the lobby to be let in");
    table.texts.help[0] = "Join a Microsoft Teams meeting: Value = the meeting link (" + forms + ").";
    table.sound = meeting::SoundRouting::MixOnly;
    table.extra = meeting::StatusExtra::Speakers;
    table.connectResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& teamsModule() { return meeting::moduleOf<teamsTable>(); }

}  // namespace kvn::teams

KVN_MEETING_MODULE(60, teams, teams::TeamsSource, teams::teamsUi)
