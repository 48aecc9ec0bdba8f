// The module "remote": the OSC server and its user interface, the command
// palette, the Button Deck with its window, the four "Control" windows of
// the window list, and the hidden functions that drive the user interface.
#include "remote/deck/deck.h"
#include "remote/deck/deck_setup.h"
#include "remote/osc/osc_server.h"
#include "ui/deck/deck_ui.h"
#include "ui/osc/osc_ui.h"
#include "ui/osc/remote_functions.h"
#include "ui/palette/palette_window.h"

#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/window_list.h"
#include "model/function_call.h"
#include "model/function_registry.h"

namespace kvn {

KVN_MODULE(85, remote)

void kvn_module_init_remote(const ModuleContext& context)
{
    if (!context.engine)
        return;
    Engine& engine = *context.engine;
    if (context.functions)
        context.functions->add(
            "Remote", {{.name = "OSCSend",
                        .category = "Remote",
                        .help = "Send an OSC message. Value = host:port /address arg1 arg2 … (args typed "
                                "automatically: 5 int, 0.5 float, text string; \"quoted text\"; true / false). "
                                "Without host:port it goes to the OSC feedback targets.",
                        .params = {FunctionParam::Value},
                        .runCall = [](const FunctionCall& call) {
                            OscServer::instance().oscSend(QString::fromStdString(call.value()));
                        }}});
    OscServer::instance().init();
    initOscUi(context);
    initPalette(context, engine);
    initDeck(context);
    Deck& deck = Deck::instance();
    initDeckUi(context, deck);
    const QString group = QStringLiteral("Control");
    context.windows.add(
        {QStringLiteral("Command Palette  (Ctrl/Cmd+K)"), [&engine] { openPalette(engine, QString()); }, group});
    context.windows.add({QStringLiteral("Button Deck"), [&deck] { openDeckWindow(deck); }, group});
    context.windows.add({QStringLiteral("OSC Monitor"), &openOscMonitor, group});
    context.windows.add({QStringLiteral("OSC Settings"), [] { openSettings(QStringLiteral("OSC")); }, group});
    registerRemoteFunctions(context);
}

}  // namespace kvn
