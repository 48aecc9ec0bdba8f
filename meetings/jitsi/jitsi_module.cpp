// Module "jitsi": its table, then the meeting module's init (the "Jitsi"
// source factory, the service, the windows, the six functions, the "jitsi"
// route, the Jitsi inputs loaded before the factory existed made again).
#include "meetings/jitsi/jitsi_module.h"

#include "meetings/common/windows/module_init.h"
#include "meetings/jitsi/jitsi_meeting_session.h"
#include "meetings/jitsi/jitsi_windows.h"
#include "meetings/jitsi/link_resolution.h"

namespace kvn::jitsi {

namespace {

const std::string kLinkForms = std::string("https://<space>.") + kKonturTalkDomain +
                               "/<room> or https://<jitsi server>/<room>";

meeting::JoinExtras joinExtras(const QString& link)
{
    meeting::JoinExtras extras;
    QString host;
    parseLink(link, host, extras.meeting);
    extras.kontur = isKonturTalk(host);
    extras.brand = extras.kontur ? QStringLiteral("Kontur Talk") : QStringLiteral("Jitsi");
    return extras;
}

}  // namespace

meeting::ModuleTable jitsiTable()
{
    meeting::ModuleTable table = meeting::standardTable(
        {.typeName = "Jitsi", .route = "jitsi", .name = QStringLiteral("Jitsi"), .article = QStringLiteral("a"), .linkForms = kLinkForms});
    table.brandColour = QColor(74, 155, 240);
    table.texts.help[0] = "Join a Kontur Talk or Jitsi Meet meeting: Value = the meeting link (" + kLinkForms + ").";
    table.sound = meeting::SoundRouting::PerParticipant;
    table.extra = meeting::StatusExtra::Deployment;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& jitsiModule() { return meeting::moduleOf<jitsiTable>(); }

}  // namespace kvn::jitsi

KVN_MEETING_MODULE(59, jitsi, jitsi::JitsiSource, jitsi::jitsiUi)
