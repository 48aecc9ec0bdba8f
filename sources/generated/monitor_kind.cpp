// How the Audio Monitor plugs in: its schema and choice lists, its factory,
// Add Input page, settings tab with the message panel, menu items,
// functions, the engine's input view hook and the store connections.
#include "app/engine_host.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/kind_registration.h"
#include "sources/generated/monitor.h"
#include "sources/generated/monitor_source.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <QInputDialog>
#include <QObject>

namespace kvn::gen {
namespace {

// The source factory, the Add Input page and isAudioMonitor all go by this one string, so a
// changed spelling has to change for the three together.
const std::string kMonitorType = "AudioMonitor";
// Serves both as the title of the registered tab and as the name the menu passes to
// openInputSettings, so the two cannot drift apart.
const QString kMonitorTab = QStringLiteral("Audio Monitor");

void addMenuItems(const ModuleContext& context)
{
    if (!context.inputMenus)
        return;
    // The pointer is copied out so that the actions below capture the host itself and hold no
    // reference to the context. It may be null here; sendMonitorMessage then returns without doing
    // anything.
    EngineHost* host = context.engineHost;
    context.inputMenus->add({.title = QStringLiteral("Send Message to Audio Monitor..."),
                             .appliesTo = isAudioMonitor,
                             .action =
                                 [host](const std::string& key) {
                                     // getText gives an empty string on Cancel, so the flag is
                                     // what tells Cancel from OK.
                                     bool accepted = false;
                                     const QString text = QInputDialog::getText(
                                         nullptr, QStringLiteral("Audio Monitor"),
                                         QStringLiteral("Message to the sound engineer:"), QLineEdit::Normal,
                                         QString(), &accepted);
                                     // Blank text is dropped here because sendMonitorMessage would
                                     // turn it into a clear; removing a message has its own menu
                                     // item below.
                                     if (accepted && !text.trimmed().isEmpty())
                                         sendMonitorMessage(host, key, text);
                                 },
                             .buildMenu = {}});
    // The empty string is the clear request: sendMonitorMessage picks the clearing function
    // whenever the trimmed text is empty.
    context.inputMenus->add({.title = QStringLiteral("Clear Audio Monitor Message"),
                             .appliesTo = isAudioMonitor,
                             .action = [host](const std::string& key) { sendMonitorMessage(host, key, QString()); },
                             .buildMenu = {}});
    context.inputMenus->add({.title = QStringLiteral("Audio Monitor Settings..."),
                             .appliesTo = isAudioMonitor,
                             .action = [](const std::string& key) { openInputSettings(key, kMonitorTab); },
                             .buildMenu = {}});
}

}  // namespace

bool isAudioMonitor(const InputState& input) { return input.type == kMonitorType; }

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// schema spells its default "Output 1" again, so a renamed entry has to be changed there too.
const QStringList& monitorPictures()
{
    static const QStringList pictures{QStringLiteral("Output 1"), QStringLiteral("Output 2"), QStringLiteral("Output 3"),
                                      QStringLiteral("Output 4"), QStringLiteral("Preview"),  QStringLiteral("None")};
    return pictures;
}

const QStringList& monitorLayouts()
{
    static const QStringList layouts{QStringLiteral("Auto"), QStringLiteral("Side Panel"), QStringLiteral("Full Screen")};
    return layouts;
}

// The schema's default repeats the first text letter for letter; keep both in step when rewording.
const QStringList& monitorDisplays()
{
    static const QStringList displays{QStringLiteral("Short-term (3 s)"), QStringLiteral("Momentary (400 ms)")};
    return displays;
}

// The lambda runs once, on the first call, and later calls share the result. The keys are a
// contract with the code that reads the parameters: updateAlerts looks up "window", "delay",
// "alertLoud" and "alertQuiet", thresholdsOf "low", "high" and "silence", refreshMessageStatus
// "messageSeconds". Those readers carry their own fallback values, equal to the defaults here, so
// a changed default belongs in both places.
const Schema& monitorSchema()
{
    static const Schema schema = [] {
        const QString picture = QStringLiteral("Picture");
        const QString audio = QStringLiteral("Audio");
        const QString levels = QStringLiteral("Levels");
        const QString alerts = QStringLiteral("Alerts");
        const QString graph = QStringLiteral("Graph");
        const QString messages = QStringLiteral("Messages");
        Schema made;
        made.push_back(field("video", QStringLiteral("Picture"), monitorPictures(), QStringLiteral("Output 1"), picture));
        made.push_back(field("layout", QStringLiteral("Layout"), monitorLayouts(), QStringLiteral("Auto"), picture));
        made.push_back(field("side", QStringLiteral("Meter side"), QStringList{QStringLiteral("Right"), QStringLiteral("Left")},
                             QStringLiteral("Right"), picture));
        // The numbers run default, minimum, maximum, step and decimals: 1 to start with, from 0.5
        // to 3 in steps of 0.05, shown with two decimals.
        made.push_back(field("scale", QStringLiteral("Scale (small monitors: larger)"), 1, 0.5, 3, 0.05, 2, picture));
        made.push_back(field("opacity", QStringLiteral("Panel opacity"), 0.75, 0, 1, 0.05, 2, picture));
        // The choice list stays empty because the audio sources depend on the store; monitorForm
        // supplies them for the forms.
        made.push_back(field("source", QStringLiteral("Audio"), QStringList(), QStringLiteral("Output"), audio));
        made.push_back(field("display", QStringLiteral("Meter shows"), monitorDisplays(),
                             QStringLiteral("Short-term (3 s)"), audio));
        made.push_back(field("peaks", QStringLiteral("L / R peak meters"), true, audio));
        // Nothing here stops a user from setting "low" above "high"; thresholdsOf sorts the pair
        // before it is used.
        made.push_back(field("low", QStringLiteral("OK from"), -26, -60, 0, 0.5, 1, QStringLiteral(" LUFS"), levels));
        made.push_back(field("high", QStringLiteral("OK up to"), -20, -60, 0, 0.5, 1, QStringLiteral(" LUFS"), levels));
        // This level does more than mark silence: blocks at or below it are left out of the window
        // average, and the quiet alert looks for a window more than 12 above it, -38 with the
        // default, or a spread of more than 4.
        made.push_back(field("silence", QStringLiteral("Silence below"), -50, -70, -20, 1, 0, QStringLiteral(" LUFS"), levels));
        made.push_back(field("alertLoud", QStringLiteral("Too loud alert"), true, alerts));
        made.push_back(field("alertQuiet", QStringLiteral("Too quiet alert"), true, alerts));
        // Measured in seconds; updateAlerts multiplies by ten to get blocks, so 6 s is 60 blocks
        // and the maximum of 30 s is 300, the upper end of its clamp.
        made.push_back(field("window", QStringLiteral("Averaging"), 6, 2, 30, 1, 0, QStringLiteral(" s"), alerts));
        // With 0 the alert comes on at the first block that meets its condition.
        made.push_back(field("delay", QStringLiteral("Alert after"), 2, 0, 30, 0.5, 1, QStringLiteral(" s"), alerts));
        made.push_back(field("blink", QStringLiteral("Blink"), true, alerts));
        made.push_back(field("showSilence", QStringLiteral("Show SILENCE when nothing plays"), true, alerts));
        made.push_back(field("graph", QStringLiteral("History graph"), true, graph));
        made.push_back(field("history", QStringLiteral("History"), 30, 10, 300, 5, 0, QStringLiteral(" s"), graph));
        made.push_back(field("messageSeconds", QStringLiteral("Hide messages after"), 0, 0, 3600, 5, 0,
                             QStringLiteral(" s"), messages));
        // back() is the field pushed just above, so this line has to stay directly behind
        // "messageSeconds". messageFor treats 0 as no time limit.
        made.back().placeholder = QStringLiteral("0 = until cleared");
        made.push_back(field("messageColour", QStringLiteral("Message colour"), QStringLiteral("#FFD60A"), messages));
        return made;
    }();
    return schema;
}

// Gives the forms a schema whose "source" choices come from a callback on the store. The callback
// holds a reference, so the store must outlive the returned schema.
Schema monitorForm(const Store& store)
{
    return withChoices(monitorSchema(), "source", [&store] { return monitorSources(store); });
}

// Registers whatever the context has room for: each part checks the pointers it needs, so a
// context without sources, tabs or a host still gets the rest. The host and its store are captured
// by pointer or reference in callbacks that run later, so they must outlive these registrations.
void registerAudioMonitor(const ModuleContext& context)
{
    EngineHost* host = context.engineHost;
    if (context.sources) {
        // The host is passed on as it is, null included, since this registration does not depend
        // on it.
        context.sources->add(kMonitorType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<MonitorSource>(input, host);
        });
    }
    if (host) {
        Store& store = host->store();
        // The page works on the store for its form, preview and title, hence the host check around
        // it. Form and preview are made when the page is opened, not at registration.
        context.inputPages.add(
            {.title = QStringLiteral("Audio Monitor"),
             .icon = QStringLiteral("headphones"),
             .page = [&store](InputPageMaker& result) {
                 return inputPage(
                     QStringLiteral("The sound engineer's screen: an output with a loudness meter, a history graph, "
                                    "too loud / too quiet alerts and messages from the director. The preview plays a "
                                    "demo voice; the input measures the selected audio."),
                     monitorForm(store),
                     [&store](const Json& values, QSize size, double seconds) {
                         return monitorPreview(store, values, size, seconds);
                     },
                     true, kMonitorType, [&store](const Json& values) { return monitorInputTitle(store, values); },
                     result, {});
             },
             .inAddMenu = false,
             .after = {}});
    }
    // The tab is built from the input's key each time it is asked for, so the form and the message
    // panel belong to that one input.
    if (context.inputSettingsTabs && host) {
        context.inputSettingsTabs->add(
            {.title = kMonitorTab, .appliesTo = isAudioMonitor, .build = [host](const std::string& key) {
                 return settingsTab(host->store(), key, monitorForm(host->store()),
                                    [host, key](QVBoxLayout* layout, QWidget* page) {
                                        messagePanel(*host, key, layout, page);
                                    });
             }});
    }
    // Menus and functions are registered before the host check below, so they are added without a
    // host as well.
    addMenuItems(context);
    addGeneratorFunctions(context, &monitorFunctions);
    if (!host)
        return;
    // From here on a host is required: the view hook and both connections are set on it.
    host->setInputViewNames(monitorViewFor);
    // The engine as context: the connections end with the host they call.
    QObject::connect(&host->store(), &Store::changed, host->context(), [host] { resyncMonitors(*host); });
    // Input changes and settings changes arrive as separate signals; both lead to the same resync,
    // so monitors follow either kind.
    QObject::connect(&host->store(), &Store::settingsChanged, host->context(), [host] { resyncMonitors(*host); });
}

}  // namespace kvn::gen
