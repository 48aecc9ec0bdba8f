// Module "mtslink": its table, then the meeting module's init (the
// "MtsLink" source factory, the service, the windows, the six functions,
// the "mtslink" route, the MTS Link inputs loaded before the factory
// existed made again).
#include "meetings/mtslink/mtslink_module.h"

#include "meetings/common/windows/module_init.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_meeting_session.h"
#include "meetings/mtslink/mtslink_windows.h"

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
    meeting::ModuleTable table = meeting::standardTable({.typeName = "MtsLink",
                                                          .route = "mtslink",
                                                          .name = QStringLiteral("MTS Link"),
                                                          .article = QStringLiteral("an"),
                                                          .linkForms = form});
    table.brandColour = QColor(227, 6, 19);
    table.texts.help[0] = "Join an MTS Link meeting: Value = the meeting link (" + form + ").";
    table.sound = meeting::SoundRouting::MixOnly;
    table.extra = meeting::StatusExtra::Speakers;
    table.connectResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return canonicalLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& mtsLinkModule() { return meeting::moduleOf<mtsLinkTable>(); }

}  // namespace kvn::mtslink

KVN_MEETING_MODULE(61, mtslink, mtslink::MtsLinkSource, mtslink::mtsLinkUi)
