/*
 * Checks in which order modules start and which registries their init functions are handed. The
 * three modules declared below enter the program's module list, and each init leaves its name in
 * one shared list, which the first test compares with the priorities once runModules() has
 * returned. The second test starts a further module on a context of separate registries, finds its
 * entries there and checks that several of them are absent from the program's own. The last test
 * covers dialogs registered twice under one name.
 */
#include "app/browser_hooks.h"
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/main_window_hooks.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/output_probes.h"
#include "app/settings_tabs.h"
#include "app/status_widgets.h"
#include "app/test_hooks.h"
#include "app/window_getters.h"
#include "app/window_list.h"
#include "app/window_openers.h"
#include "model/function_registry.h"
#include "support/own_registries.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {
// Filled by the three inits and never cleared. The first test compares it exactly, so it would
// fail if the inits ran twice in one process.
std::vector<std::string>& started()
{
    static std::vector<std::string> names;
    return names;
}

// The registry in order, without the modules the program itself registers.
std::vector<std::string> testModules()
{
    std::vector<std::string> names;
    for (const ModuleEntry& module : moduleList())
        if (module.name.rfind("test_", 0) == 0)
            names.push_back(module.name);
    return names;
}

// Whether an init was handed the program's registries.
bool programRegistries(const ModuleContext& context)
{
    // Addresses are compared, not contents: another set of registries with equal entries must not
    // pass for the program's.
    return &context.dialogs == &dialogRegistry() && &context.httpRoutes == &httpRouteRegistry() &&
           &context.testHooks == &testHookRegistry() && &context.windows == &windowList() &&
           &context.settingsTabs == &settingsTabRegistry() && &context.inputPages == &uiHookRegistry() &&
           context.windowOpeners == &windowOpeners() && context.windowGetters == &windowGetters() &&
           context.statusWidgets == &statusWidgetRegistry() &&
           context.mainWindowExtensions == &mainWindowExtensions() && context.mainWindowHooks == &mainWindowHooks() &&
           context.monitorOverlays == &monitorOverlayRegistry() && context.outputProbes == &outputProbes() &&
           context.browserHooks == &browserHooks();
}
}  // namespace

// Registered by static initialisers before main, as feature units do, and
// before anything else touched the registry.
KVN_MODULE(60, test_alpha)
KVN_MODULE(40, test_beta)
KVN_MODULE(60, test_gamma)

void kvn_module_init_test_alpha(const ModuleContext& context)
{
    // A wrong context shows up as another name in the list, so the order check in the first test
    // fails on it too.
    started().push_back(programRegistries(context) ? "test_alpha" : "test_alpha elsewhere");
}
void kvn_module_init_test_beta(const ModuleContext&) { started().push_back("test_beta"); }
void kvn_module_init_test_gamma(const ModuleContext&) { started().push_back("test_gamma"); }

// The priorities are 60, 40 and 60 in order of registration. The lowest starts first, so beta
// leads, and the tie at 60 leaves alpha before gamma.
TEST(ModuleRegistry, StartsInPriorityOrderKeepingTheOrderOfTies)
{
    const std::vector<std::string> registered{"test_alpha", "test_beta", "test_gamma"};
    // Has to hold before the modules run: the tie proves something only if alpha was registered
    // ahead of gamma.
    ASSERT_EQ(testModules(), registered);
    runModules();
    EXPECT_EQ(started(), (std::vector<std::string>{"test_beta", "test_alpha", "test_gamma"}));
    EXPECT_EQ(testModules(), registered);  // the sort works on a copy
}

TEST(ModuleRegistry, AnInitFillsTheRegistriesOfTheContextItIsHanded)
{
    test::OwnRegistries own;
    FunctionRegistry functions;
    WindowOpeners openers;
    StatusWidgetRegistry tiles;
    // The init below dereferences these three pointers without a check, so they are set before
    // startModules().
    own.context.functions = &functions;
    own.context.windowOpeners = &openers;
    own.context.statusWidgets = &tiles;
    // Captures nothing, so the context is its only way to the registries of this test.
    const auto init = [](const ModuleContext& c) {
        c.dialogs.add({"contextDialog", [] {}});
        c.httpRoutes.add({"contextroute", [](const HttpRequest&) { return HttpReply{}; }});
        c.testHooks.add({"contextHook", [](const std::string& arg) { return arg; }});
        c.windows.add({"Context Tool", [] {}, "Tests"});
        c.settingsTabs.add({"Context Tab", {}, {}, "music"});
        c.inputPages.add({"Context Kind", "grid", {}, false, {}});
        c.functions->add("Tests", {{.name = "ContextCall", .runCall = [](const FunctionCall&) {}}});
        c.windowOpeners->install(kOpenSettingsPage, [](const QString&) {});
        c.statusWidgets->add({"contextTile", [](QWidget*) { return static_cast<QWidget*>(nullptr); }});
    };
    // The module is passed in a list of its own and has no KVN_MODULE line, unlike the three
    // above.
    startModules({{70, "test_context", init}}, own.context);

    EXPECT_NE(own.dialogs.find("contextDialog"), nullptr);
    EXPECT_TRUE(own.routes.contains("contextroute"));
    EXPECT_NE(own.hooks.find("contextHook"), nullptr);
    EXPECT_NE(own.windows.find("Context Tool"), nullptr);
    EXPECT_NE(own.tabs.find("Context Tab"), nullptr);
    EXPECT_NE(own.pages.find("Context Kind"), nullptr);
    EXPECT_NE(functions.find("ContextCall"), nullptr);
    EXPECT_TRUE(hookOf(own.context.windowOpeners, kOpenSettingsPage)) << "the opener is found through the context";
    EXPECT_NE(tiles.find("contextTile"), nullptr);
    // Nothing reached the program's registries.
    EXPECT_FALSE(openDialog("contextDialog"));
    EXPECT_FALSE(hasHttpRoute("contextroute"));
    EXPECT_EQ(testHookRegistry().find("contextHook"), nullptr);
    EXPECT_EQ(windowList().find("Context Tool"), nullptr);
    EXPECT_FALSE(windowOpeners().get(kOpenSettingsPage));
    EXPECT_EQ(statusWidgetRegistry().find("contextTile"), nullptr);
    EXPECT_EQ(functionRegistry().find("ContextCall"), nullptr);
}

// Names that differ in case are separate entries: the second "whatsNew" takes the place of the
// first, while "WhatsNew" stands beside it. Opening "whatsNew" therefore sets 2, not 1 or 3.
TEST(DialogRegistry, ALaterOpenerReplacesAnEarlierOneOfTheSameName)
{
    int opened = 0;
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 1; }));
    // Replacing an opener is reported as success, just like adding one.
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 2; }));
    EXPECT_TRUE(registerDialog("WhatsNew", [&] { opened = 3; }));
    EXPECT_TRUE(openDialog("whatsNew"));
    EXPECT_EQ(opened, 2);
    EXPECT_NE(dialogRegistry().find("WhatsNew"), nullptr);
    // An unknown name gives false and runs no opener, so `opened` is still 2 afterwards.
    EXPECT_FALSE(openDialog("whatsnew"));  // names are case-sensitive
    EXPECT_EQ(opened, 2);
}

}  // namespace kvn
