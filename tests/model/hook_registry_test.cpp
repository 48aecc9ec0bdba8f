// Hook registries: hooks of different signatures by their slots, replaced,
// taken out, and missing.
#include "model/hook_registry.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

constexpr HookSlot<int(int)> kTwice{"twice"};
constexpr HookSlot<std::string()> kName{"name"};
// The same name under another signature: never mistaken for kTwice.
constexpr HookSlot<int()> kTwiceElsewhere{"twice"};

TEST(HookRegistry, SlotsOfDifferentSignaturesShareOneRegistry)
{
    HookRegistry hooks;
    EXPECT_FALSE(hooks.get(kTwice)) << "nothing installed";
    EXPECT_FALSE(hookOf(nullptr, kTwice)) << "no registry";

    hooks.install(kTwice, [](int n) { return 2 * n; });
    hooks.install(kName, [] { return std::string("first"); });
    hooks.install(kName, [] { return std::string("second"); });
    EXPECT_EQ(hooks.get(kTwice)(21), 42);
    EXPECT_EQ(hookOf(&hooks, kName)(), "second") << "a later hook replaces the earlier one";
    EXPECT_EQ(hooks.size(), 2u);
    EXPECT_FALSE(hooks.get(kTwiceElsewhere)) << "a hook is found only under its own signature";

    hooks.install(kTwice, nullptr);
    EXPECT_FALSE(hooks.get(kTwice)) << "an empty hook takes it out";
    EXPECT_EQ(hooks.find("twice"), nullptr);
    EXPECT_EQ(hooks.get(kName)(), "second");
}

}  // namespace
}  // namespace kvn
