// The module "remote": starts the OSC server and its user interface and
// registers "OSCSend"; then the Button Deck with its window.
#include "remote/deck/deck.h"
#include "remote/deck/deck_setup.h"
#include "remote/osc/osc_server.h"
#include "ui/deck/deck_ui.h"
#include "ui/osc/osc_ui.h"

#include "app/module_registry.h"
#include "model/function_call.h"
#include "model/function_registry.h"

namespace kvn {

KVN_MODULE(85, remote)

void kvn_module_init_remote(const ModuleContext& context)
{
    if (!context.engine)
        return;
    OscServer::instance().init();
    initOscUi(context);
    if (context.functions)
        context.functions->add(
            "Remote", {{.name = "OSCSend",
                        .category = "Remote",
                        .help = "Sends an OSC message: Value = host:port /address arguments (or /address to the "
                                "feedback targets).",
                        .params = {FunctionParam::Value},
                        .runCall = [](const FunctionCall& call) {
                            OscServer::instance().oscSend(QString::fromStdString(call.value()));
                        }}});
    initDeck(context);
    initDeckUi(context, Deck::instance());
}

}  // namespace kvn
