#include "app/module_registry.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {
std::vector<std::string>& started()
{
    static std::vector<std::string> names;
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
    ASSERT_EQ(moduleList().size(), 3u);
    runModules();
    EXPECT_EQ(started(), (std::vector<std::string>{"test_beta", "test_alpha", "test_gamma"}));
    // The sort works on a copy: the registry keeps registration order.
    EXPECT_EQ(moduleList()[0].name, "test_alpha");
    EXPECT_EQ(moduleList()[1].name, "test_beta");
    EXPECT_EQ(moduleList()[2].name, "test_gamma");
}

TEST(DialogRegistry, ALaterOpenerReplacesAnEarlierOneOfTheSameName)
{
    int opened = 0;
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 1; }));
    EXPECT_TRUE(registerDialog("whatsNew", [&] { opened = 2; }));
    EXPECT_TRUE(registerDialog("WhatsNew", [&] { opened = 3; }));
    dialogRegistry().at("whatsNew")();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dialogRegistry().count("WhatsNew"), 1u);
}

}  // namespace kvn
