#include "model/registry.h"
#include "model/text.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

struct Entry {
    std::string name;
    int value = 0;
};

std::vector<std::string> namesOf(const auto& registry)
{
    std::vector<std::string> out;
    for (const Entry& entry : registry.entries())
        out.push_back(entry.name + "=" + std::to_string(entry.value));
    return out;
}

TEST(Registry, ReplacingKeepsThePlaceAndKeepFirstDropsTheNewcomer)
{
    Registry<Entry> replacing;
    replacing.add({"a", 1});
    replacing.add({"b", 2});
    EXPECT_TRUE(replacing.add({"a", 3}));
    EXPECT_EQ(namesOf(replacing), (std::vector<std::string>{"a=3", "b=2"}));

    Registry<Entry, OnDuplicate::KeepFirst> first;
    first.add({"a", 1});
    EXPECT_FALSE(first.add({"a", 3}));
    EXPECT_EQ(first.find("a")->value, 1);
}

TEST(Registry, NamesCompareExactlyOrWithoutAsciiCase)
{
    Registry<Entry> exact;
    exact.add({"Colour", 1});
    EXPECT_EQ(exact.find("colour"), nullptr);
    ASSERT_NE(exact.find("Colour"), nullptr);

    Registry<Entry, OnDuplicate::KeepFirst, NameCase::Ignore> folded;
    folded.add({"SetVolume", 1});
    EXPECT_FALSE(folded.add({"SETVOLUME", 2}));
    ASSERT_NE(folded.find("setvolume"), nullptr);
    EXPECT_EQ(folded.find("setvolume")->name, "SetVolume");
}

TEST(Registry, RemovingKeepsTheOthersFindable)
{
    Registry<Entry> registry;
    for (int i = 0; i < 4; ++i)
        registry.add({std::string(1, char('a' + i)), i});
    EXPECT_TRUE(registry.remove("b"));
    EXPECT_FALSE(registry.remove("b"));
    EXPECT_EQ(namesOf(registry), (std::vector<std::string>{"a=0", "c=2", "d=3"}));
    EXPECT_EQ(registry.find("d")->value, 3);
    EXPECT_EQ(registry.find("b"), nullptr);
}

TEST(Text, TrimAndCaseBlindEquality)
{
    EXPECT_EQ(trimmed(" \t 12 \t"), "12");
    EXPECT_EQ(trimmed(" \t "), "");
    EXPECT_TRUE(equalsIgnoreCase("OverlayInput1In", "overlayinput1IN"));
    EXPECT_FALSE(equalsIgnoreCase("Ä", "ä"));
    EXPECT_FALSE(equalsIgnoreCase("ab", "abc"));
}

}  // namespace
}  // namespace kvn
