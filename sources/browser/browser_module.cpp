// Module "browser": the "Browser" input kind's source, its card menu item,
// the key router, the hooks of the input cards and monitors, and the
// "Browser" functions.
#include "app/browser_hooks.h"
#include "app/engine_host.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "model/folders.h"
#include "model/function_registry.h"
#include "platform/confined_child.h"
#include "model/input_state.h"
#include "remote/osc/osc_settings.h"
#include "sources/browser/browser_functions.h"
#include "sources/browser/browser_proxy_dialog.h"
#include "sources/browser/own_servers.h"
#include "sources/browser/page_host.h"
#include "sources/browser/key_router.h"
#include "sources/browser/web_browser_source.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <QApplication>
#include <QFile>

namespace kvn {

namespace {
const std::string kBrowserType = "Browser";
}  // namespace

KVN_MODULE(52, browser)

void kvn_module_init_browser(const ModuleContext& context)
{
    if (!context.engineHost)
        return;
    EngineHost& host = *context.engineHost;
    setBrowserProxyStore(&host.store());
    setOwnServerPortsSource([&host] { return ownServerPorts(host.store().settings, readOscSettings()); });
    // Run by root, the page hosts run as an id of their own, kept beside the
    // operator's profile of pages from the network, which is theirs.
    keepChildOfRootIdIn(QFile::encodeName(dataFolder() + QStringLiteral("/browser-host-id")).toStdString());
    if (context.inputMenus)
        context.inputMenus->add(InputMenuItem{
            .title = QStringLiteral("Proxy…"),
            .appliesTo = [](const InputState& input) { return input.type == kBrowserType; },
            .action = [&host](const std::string&) { showBrowserProxyDialog(host.store()); },
            .buildMenu = {},
            .inCardMenu = false,
        });
    if (context.sources)
        context.sources->add(kBrowserType, [&host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<WebBrowserSource>(input, host);
        });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new KeyRouter(app));
    if (BrowserHooks* hooks = context.browserHooks) {
        hooks->install(kBrowserEvent, [&host](const std::string& input, QEvent* event, std::pair<double, double> at) {
            WebBrowserSource* source = browserSourceFor(host.store(), input);
            return source && source->forwardEvent(event, at);
        });
        hooks->install(kBrowserInteraction, [&host](const std::string& input) {
            const WebBrowserSource* source = browserSourceFor(host.store(), input);
            return source ? std::pair(source->mouseEnabled, source->keyboardEnabled) : std::pair(false, false);
        });
    }
    // The page host of an input's page, for the tests to judge from
    // outside: {"pid": …, "fence": "namespaces" | "socket filter",
    // "renderer": its page's render process (0: not known yet)}, or "" when
    // its page has none.
    registerTestHook("browser.pageHost", [&host](const std::string& input) -> std::string {
        const WebBrowserSource* source = browserSourceFor(host.store(), input);
        const PageHost* pageHost = source ? source->pageHost() : nullptr;
        if (!pageHost)
            return {};
        return QStringLiteral(R"({"pid": %1, "fence": "%2", "renderer": %3})")
            .arg(QString::number(pageHost->pid()), pageHost->fence(), QString::number(pageHost->rendererPid()))
            .toStdString();
    });
    if (context.functions) {
        context.functions->add("Browser", browserFunctions(host));
        context.functions->addFamily(
            [&host](const FunctionCall& call) { return checkOtherBrowserFunction(host, call); });
    }
}

}  // namespace kvn
