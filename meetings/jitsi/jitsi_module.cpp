// Module "jitsi": its table, the source factory of the "Jitsi" kind, the
// service, the six functions after the built-in table, the "jitsi" route,
// then the Jitsi inputs loaded before the factory existed are made again.
#include "meetings/jitsi/jitsi_module.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/jitsi/jitsi_meeting_session.h"
#include "meetings/jitsi/jitsi_windows.h"
#include "meetings/jitsi/link_resolution.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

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
    meeting::ModuleTable table;
    table.typeName = "Jitsi";
    table.route = "jitsi";
    table.prefix = "Jitsi";
    table.logPrefix = "Jitsi:";
    table.captureName = "jitsi:return";
    table.managerDialog = "jitsiManager";
    table.managerName = QStringLiteral("Jitsi Manager");
    table.brand = QStringLiteral("Jitsi");
    table.brandColour = QColor(74, 155, 240);
    table.texts.addInputFirst = QStringLiteral("Add a Jitsi input first");
    table.texts.linkNotSet = QStringLiteral("The meeting link is not set (Jitsi Setup)");
    table.texts.noInput = "No Jitsi input";
    table.texts.invalidLink = "Value must be a meeting link (" + kLinkForms + ")";
    table.texts.noLink = "No meeting link: Value = " + kLinkForms;
    table.texts.help[0] = "Join a Kontur Talk or Jitsi Meet meeting: Value = the meeting link (" + kLinkForms + ").";
    table.texts.help[1] = "Leave the Jitsi meeting of the Jitsi inputs.";
    table.texts.help[2] = "Mute Kavren's microphone (the return audio) in the Jitsi meeting.";
    table.texts.help[3] = "Unmute Kavren's microphone in the Jitsi meeting.";
    table.texts.help[4] = "Show the participant named Value on this Jitsi input.";
    table.texts.help[5] = "Show or hide the Jitsi Manager.";
    table.sound = meeting::SoundRouting::PerParticipant;
    table.views = meeting::ViewRequest::Height;
    table.extra = meeting::StatusExtra::Kontur;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& jitsiModule()
{
    static meeting::MeetingModule module(jitsiTable());
    return module;
}

JitsiSource::JitsiSource(const InputState& input) : MeetingSource(input, jitsiModule().bindings()) {}

}  // namespace kvn::jitsi

namespace kvn {

KVN_MODULE(59, jitsi)

void kvn_module_init_jitsi(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("Jitsi", [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<jitsi::JitsiSource>(input);
        });
    meeting::MeetingModule& module = jitsi::jitsiModule();
    module.ensureService({}, meeting::engineReturnPorts(context.engine));
    meeting::registerUi(jitsi::jitsiUi(), context);
    if (context.functions)
        context.functions->add("Input", module.functions());
    context.httpRoutes.add({"jitsi", [](const HttpRequest&) { return jitsi::jitsiModule().stateReply(); }});
    if (context.engine)
        for (const std::string& key : module.moduleInputs())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
