// Module "standin": its table, then the meeting module's init.
#include "tests/sixth_service/standin/standin_module.h"

#include "meetings/common/windows/module_init.h"
#include "tests/sixth_service/standin/standin_meeting_session.h"
#include "tests/sixth_service/standin/standin_windows.h"

namespace kvn::standin {

namespace {

// Used both for the link form shown to the user and for the check of a link, so the two cannot
// drift apart.
constexpr char kLinkStart[] = "https://standin.example/";

}  // namespace

meeting::ModuleTable standinTable()
{
    // Starts from the standard table and then sets only what is the service's own: its colour, its
    // link check and its session maker.
    meeting::ModuleTable table = meeting::standardTable({.typeName = "Standin",
                                                          .route = "standin",
                                                          .name = QStringLiteral("Stand-in"),
                                                          .article = QStringLiteral("a"),
                                                          .linkForms = std::string(kLinkStart) + "<room>"});
    table.brandColour = QColor(90, 110, 200);
    // An empty result means the link is not one of this service. The start is compared on the text
    // as given; trimming follows, so blanks after the room are removed.
    table.normalizeLink = [](const QString& link) {
        return link.startsWith(QLatin1String(kLinkStart)) ? link.trimmed() : QString();
    };
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& standinModule() { return meeting::moduleOf<standinTable>(); }

}  // namespace kvn::standin

KVN_MEETING_MODULE(62, standin, standin::StandinSource, standin::standinUi)
