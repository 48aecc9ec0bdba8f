// Module "telemost": its table, the source factory of the "Telemost" kind,
// the service, the six functions after the built-in table, the "telemost"
// route, then the Telemost inputs loaded before the factory existed are
// made again.
#include "meetings/telemost/telemost_module.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/meeting_link.h"
#include "meetings/telemost/telemost_meeting_session.h"
#include "meetings/telemost/telemost_windows.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

#include <QRegularExpression>

namespace kvn::telemost {

namespace {

meeting::JoinExtras joinExtras(const QString& link)
{
    meeting::JoinExtras extras;
    extras.meeting = meetingNumber(link);
    return extras;
}

}  // namespace

meeting::ModuleTable telemostTable()
{
    const std::string example = defaultEndpoints().origin.toStdString() + "/j/…";
    meeting::ModuleTable table;
    table.typeName = "Telemost";
    table.route = "telemost";
    table.prefix = "Telemost";
    table.logPrefix = "Telemost:";
    table.captureName = "telemost:return";
    table.managerDialog = "telemostManager";
    table.managerName = QStringLiteral("Telemost Manager");
    table.brand = QStringLiteral("Telemost");
    table.brandColour = QColor(76, 200, 100);
    table.texts.addInputFirst = QStringLiteral("Add a Telemost input first");
    table.texts.linkNotSet = QStringLiteral("The Telemost meeting link is not set (Telemost Setup)");
    table.texts.noInput = "No Telemost input";
    table.texts.invalidLink = "Value must be a Telemost meeting link (" + example + ") or its number";
    table.texts.noLink = "No meeting link: Value = " + example;
    table.texts.waiting = QStringLiteral("Waiting for the organiser to let Kavren in");
    table.texts.poorConnection = QStringLiteral("Connected · Telemost rates Kavren's connection as poor");
    table.texts.help[0] = "Join a Yandex Telemost meeting: Value = the meeting link (" + example + ") or its number.";
    table.texts.help[1] = "Leave the Telemost meeting of the Telemost inputs.";
    table.texts.help[2] = "Mute Kavren's microphone (the return audio) in the Telemost meeting.";
    table.texts.help[3] = "Unmute Kavren's microphone in the Telemost meeting.";
    table.texts.help[4] = "Show the participant named Value on this Telemost input.";
    table.texts.help[5] = "Show or hide the Telemost Manager.";
    table.sound = meeting::SoundRouting::MixOnly;
    table.views = meeting::ViewRequest::WidthHeight;
    table.extra = meeting::StatusExtra::Network;
    table.rosterResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& telemostModule()
{
    static meeting::MeetingModule module(telemostTable());
    return module;
}

QString extractLink(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression start(QStringLiteral("(https?://)?telemost"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
        if (!part.contains(QLatin1String("telemost"), Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch match = start.match(part);
        if (!match.hasMatch())
            continue;
        const QString link = normalizeLink(part.mid(match.capturedStart()));
        if (!link.isEmpty())
            return link;
    }
    return normalizeLink(text);
}

QString qualityText(const std::string& rating)
{
    if (rating == "EXCELLENT")
        return QStringLiteral("Excellent");
    if (rating == "GOOD")
        return QStringLiteral("Good");
    if (rating == "POOR")
        return QStringLiteral("Poor");
    return {};
}

TelemostSource::TelemostSource(const InputState& input) : MeetingSource(input, telemostModule().bindings()) {}

}  // namespace kvn::telemost

namespace kvn {

KVN_MODULE(58, telemost)

void kvn_module_init_telemost(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("Telemost", [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<telemost::TelemostSource>(input);
        });
    meeting::MeetingModule& module = telemost::telemostModule();
    module.ensureService({}, meeting::engineReturnPorts(context.engine));
    meeting::registerUi(telemost::telemostUi(), context);
    if (context.functions)
        context.functions->add("Input", module.functions());
    context.httpRoutes.add({"telemost", [](const HttpRequest&) { return telemost::telemostModule().stateReply(); }});
    if (context.engine)
        for (const std::string& key : module.moduleInputs())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
