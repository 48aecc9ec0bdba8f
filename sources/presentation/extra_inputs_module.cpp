// Module "extra_inputs": the presentation, Presenter View and Telestrator
// inputs' factories, the clicker and Presenter View items of the cards, the
// Telestrator functions, and the deck jobs' end at quit.
#include "app/engine_host.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "sources/presentation/clicker_shortcuts.h"
#include "sources/presentation/deck_jobs.h"
#include "sources/presentation/presentation_source.h"
#include "sources/presentation/presenter_view_menu.h"
#include "sources/presentation/presenter_view_source.h"
#include "sources/presentation/telestrator_source.h"
#include "sources/presentation/pptx/render_deck.h"
#include "sources/source_registry.h"

#include <QCoreApplication>

namespace kvn {

namespace {

// Converters are killed at once; a job then ends within moments.
constexpr int kJobsEndBoundMs = 3000;

// The deck inputs are the kinds whose slides are a deck's pages.
bool showsDeck(const InputState& input) { return inputKind(input.type).slides == Slides::Pages; }

}  // namespace

KVN_MODULE(53, extra_inputs)

void kvn_module_init_extra_inputs(const ModuleContext& context)
{
    if (context.sources)
        for (const char* type : {"PowerPoint", "PDF"})
            context.sources->add(type, [](const InputState& input) -> std::unique_ptr<Source> {
                return std::make_unique<PresentationSource>(input);
            });
    if (context.sources && context.engineHost) {
        EngineHost* host = context.engineHost;
        context.sources->add(kPresenterViewType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<PresenterViewSource>(input, *host);
        });
    }
    if (context.sources)
        context.sources->add(kTelestratorType, [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<TelestratorSource>(input);
        });
    if (context.functions)
        context.functions->add("Input", telestratorFunctions());
    if (context.inputMenus && context.engineHost) {
        Store& store = context.engineHost->store();
        context.inputMenus->add(InputMenuItem{
            .title = QStringLiteral("Clicker Controls This Presentation (PageDown / PageUp)"),
            .appliesTo = showsDeck,
            .action =
                [&store](const std::string& key) {
                    store.patchSettings([&key](AppSettings& settings) { addClickerShortcuts(settings, key); });
                },
            .buildMenu = {},
            .inCardMenu = false,
        });
        addPresenterViewMenus(*context.inputMenus, *context.engineHost);
    }
    // Renders stop first (they see the flag at their next slide or shape),
    // then the converters are killed and the job threads joined.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            pptx::onAboutToQuit();
            endDeckJobs(kJobsEndBoundMs);
        });
}

}  // namespace kvn
