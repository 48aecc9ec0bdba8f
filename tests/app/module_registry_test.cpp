#include "app/module_registry.h"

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
}  // namespace

// Registered by static initialisers before main, as feature units do, and
// before anything else touched the registry.
KVN_MODULE(60, test_alpha)
KVN_MODULE(40, test_beta)
KVN_MODULE(60, test_gamma)

void kvn_module_init_test_alpha() { started().push_back("test_alpha"); }
void kvn_module_init_test_beta() { started().push_back("test_beta"); }
void kvn_module_init_test_gamma() { started().push_back("test_gamma"); }

TEST(ModuleRegistry, StartsInPriorityOrderKeepingTheOrderOfTies)
{
    const std::vector<std::string> registered{"test_alpha", "test_beta", "test_gamma"};
    ASSERT_EQ(testModules(), registered);
    runModules();
    EXPECT_EQ(started(), (std::vector<std::string>{"test_beta", "test_alpha", "test_gamma"}));
    EXPECT_EQ(testModules(), registered);  // the sort works on a copy
}

TEST(DialogRegistry, ALaterOpenerReplacesAnEarlierOneOfTheSameName)
{
    int opened = 0;
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 1; }));
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 2; }));
    EXPECT_TRUE(registerDialog("WhatsNew", [&] { opened = 3; }));
    EXPECT_TRUE(openDialog("whatsNew"));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dialogRegistry().count("WhatsNew"), 1u);
    EXPECT_FALSE(openDialog("whatsnew"));  // names are case-sensitive
    EXPECT_EQ(opened, 2);
}

}  // namespace kvn
