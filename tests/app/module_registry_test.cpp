#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "model/function_registry.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {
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
    return &context.dialogs == &dialogRegistry() && &context.httpRoutes == &httpRouteRegistry() &&
           &context.testHooks == &testHookRegistry() && &context.windows == &windowList() &&
           &context.settingsTabs == &settingsTabRegistry() && &context.inputPages == &uiHookRegistry();
}
}  // namespace

// Registered by static initialisers before main, as feature units do, and
// before anything else touched the registry.
KVN_MODULE(60, test_alpha)
KVN_MODULE(40, test_beta)
KVN_MODULE(60, test_gamma)

void kvn_module_init_test_alpha(const ModuleContext& context)
{
    started().push_back(programRegistries(context) ? "test_alpha" : "test_alpha elsewhere");
}
void kvn_module_init_test_beta(const ModuleContext&) { started().push_back("test_beta"); }
void kvn_module_init_test_gamma(const ModuleContext&) { started().push_back("test_gamma"); }

TEST(ModuleRegistry, StartsInPriorityOrderKeepingTheOrderOfTies)
{
    const std::vector<std::string> registered{"test_alpha", "test_beta", "test_gamma"};
    ASSERT_EQ(testModules(), registered);
    runModules();
    EXPECT_EQ(started(), (std::vector<std::string>{"test_beta", "test_alpha", "test_gamma"}));
    EXPECT_EQ(testModules(), registered);  // the sort works on a copy
}

TEST(ModuleRegistry, AnInitFillsTheRegistriesOfTheContextItIsHanded)
{
    DialogRegistry dialogs;
    HttpRouteRegistry routes;
    TestHookRegistry hooks;
    WindowList windows;
    SettingsTabRegistry tabs;
    InputPageRegistry pages;
    FunctionRegistry functions;
    ModuleContext context{dialogs, routes, hooks, windows, tabs, pages};
    context.functions = &functions;
    const auto init = [](const ModuleContext& c) {
        c.dialogs.add({"contextDialog", [] {}});
        c.httpRoutes.add({"contextroute", [](const HttpRequest&) { return HttpReply{}; }});
        c.testHooks.add({"contextHook", [](const std::string& arg) { return arg; }});
        c.windows.add({"Context Tool", [] {}, "Tests"});
        c.settingsTabs.add({"Context Tab", {}, {}, "music"});
        c.inputPages.add({"Context Kind", "grid", {}, false, {}});
        c.functions->add("Tests", {{.name = "ContextCall", .runCall = [](const FunctionCall&) {}}});
    };
    startModules({{70, "test_context", init}}, context);

    EXPECT_NE(dialogs.find("contextDialog"), nullptr);
    EXPECT_TRUE(routes.contains("contextroute"));
    EXPECT_NE(hooks.find("contextHook"), nullptr);
    EXPECT_NE(windows.find("Context Tool"), nullptr);
    EXPECT_NE(tabs.find("Context Tab"), nullptr);
    EXPECT_NE(pages.find("Context Kind"), nullptr);
    EXPECT_NE(functions.find("ContextCall"), nullptr);
    // Nothing reached the program's registries.
    EXPECT_FALSE(openDialog("contextDialog"));
    EXPECT_FALSE(hasHttpRoute("contextroute"));
    EXPECT_EQ(testHookRegistry().find("contextHook"), nullptr);
    EXPECT_EQ(windowList().find("Context Tool"), nullptr);
    EXPECT_EQ(functionRegistry().find("ContextCall"), nullptr);
}

TEST(DialogRegistry, ALaterOpenerReplacesAnEarlierOneOfTheSameName)
{
    int opened = 0;
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 1; }));
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 2; }));
    EXPECT_TRUE(registerDialog("WhatsNew", [&] { opened = 3; }));
    EXPECT_TRUE(openDialog("whatsNew"));
    EXPECT_EQ(opened, 2);
    EXPECT_NE(dialogRegistry().find("WhatsNew"), nullptr);
    EXPECT_FALSE(openDialog("whatsnew"));  // names are case-sensitive
    EXPECT_EQ(opened, 2);
}

}  // namespace kvn
