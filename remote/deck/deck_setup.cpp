/*
 * Connects the one deck to the engine and publishes it twice, as functions in the registry and as
 * a web route. The deck reaches the engine through the store pointer and callbacks that ask it
 * anew on each call, so tally and input lookups are current. Both ways in end at the same Deck
 * instance. The lambdas hold references, so the engine and the deck must outlive whatever can
 * still call them.
 */
#include "remote/deck/deck_setup.h"

#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "remote/deck/deck.h"
#include "remote/deck/deck_page.h"
#include "remote/deck/deck_route.h"

namespace kvn {

void initDeck(const ModuleContext& context)
{
    if (!context.engine)
        return;
    Engine& engine = *context.engine;
    Deck& deck = Deck::instance();
    deck.init({.store = &engine.store(),
               .resolveInput = [&engine](const std::string& reference) -> const InputState* {
                   return engine.resolveInput(reference, false);
               },
               .onProgram = [&engine](const std::string& key) { return engine.tally().programmeSet().contains(key); },
               .onPreview = [&engine](const std::string& key) { return engine.tally().previewSet().contains(key); },
               .execute = [&engine](const FunctionCall& call, std::string* error) {
                   // The origin Deck goes with the call, so the engine can tell it from calls of
                   // other origins.
                   return engine.tryExecute(call, Caller{.origin = CallOrigin::Deck}, error);
               },
               .toast =
                   [](const QString& text, int ms) {
                       // The hook is looked up at each toast: one set after this start still
                       // counts, and with none set the text is dropped.
                       if (startupHooks().showToast)
                           startupHooks().showToast(text, ms);
                   }});
    // The registry is optional; without it the web route is still added.
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        for (const char* name : {"DeckPress", "DeckPage"})
            functions.push_back({.name = name,
                                 .category = "Remote",
                                 .help = std::string(name) == "DeckPress"
                                             ? "Press a Button Deck button. Value = page,button (1-based, e.g. "
                                               "1,3) or the button label."
                                             : "Show a Button Deck page. Value = page number (1-based), page "
                                               "name, next or previous.",
                                 .params = {FunctionParam::Value},
                                 .runCall = [&deck, function = std::string(name)](const FunctionCall& call) {
                                     // Both functions share this handler, told apart by the name
                                     // each lambda keeps as its own string.
                                     deck.handleFunction(function, call);
                                 }});
        context.functions->add("Remote", std::move(functions));
    }
    context.httpRoutes.add({"deck", [&deck](const HttpRequest& request) {
                                return deckRoute(deck, deckPageHtml(), request);
                            }});
}

}  // namespace kvn
