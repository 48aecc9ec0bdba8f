#include "model/registry.h"
#include "model/text.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <tuple>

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

TEST(Registry, KeepAllListsNamesakesAndFindsTheFirst)
{
    Registry<Entry, OnDuplicate::KeepAll> list;
    EXPECT_TRUE(list.add({"tool", 1}));
    EXPECT_TRUE(list.add({"other", 2}));
    EXPECT_TRUE(list.add({"tool", 3}));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"tool=1", "other=2", "tool=3"}));
    EXPECT_EQ(list.find("tool")->value, 1);
    EXPECT_TRUE(list.remove("tool"));
    EXPECT_EQ(list.find("tool")->value, 3);  // the next namesake is found now
    EXPECT_EQ(list.find("other")->value, 2);
}

// A list keyed by what it shows, with no name member of its own.
struct Titled {
    std::string title;
};
std::string registryName(const Titled& entry) { return "title:" + entry.title; }

TEST(Registry, AnEntryWithoutANameIsNamedByItsRegistryName)
{
    Registry<Titled, OnDuplicate::KeepAll> list;
    list.add({"Tools"});
    ASSERT_NE(list.find("title:Tools"), nullptr);
    EXPECT_EQ(list.find("Tools"), nullptr);
}

// Counts its destructions and, when armed, looks into the registry while
// it is destroyed: a registry that destroyed it under its lock would hang.
struct Reentrant {
    std::string name;
    std::shared_ptr<std::function<void()>> onDestroy;

    Reentrant(std::string n, std::function<void()> f = {})
        : name(std::move(n)), onDestroy(f ? std::make_shared<std::function<void()>>(std::move(f)) : nullptr)
    {
    }
    Reentrant(const Reentrant&) = default;
    Reentrant(Reentrant&&) = default;
    Reentrant& operator=(const Reentrant&) = default;
    Reentrant& operator=(Reentrant&&) = default;
    ~Reentrant()
    {
        if (onDestroy && onDestroy.use_count() == 1)
            (*onDestroy)();
    }
};

TEST(LockedRegistry, HandsOutCopiesAndLetsReplacedEntriesGoOutsideItsLock)
{
    LockedRegistry<Entry> routes;
    routes.add({"clock", 1});
    const std::optional<Entry> held = routes.find("clock");
    routes.add({"clock", 2});
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 1);  // what a reader holds does not change under it
    EXPECT_EQ(routes.find("clock")->value, 2);
    EXPECT_TRUE(routes.contains("clock"));
    EXPECT_FALSE(routes.contains("Clock"));
    EXPECT_FALSE(routes.find("none"));

    LockedRegistry<Reentrant> reentrant;
    int looked = 0;
    reentrant.add({"a", [&] { looked += int(reentrant.size()) + int(reentrant.contains("a")); }});
    reentrant.add({"a"});  // the replaced entry looks in while it goes
    EXPECT_EQ(looked, 2);
    reentrant.add({"b", [&] { looked += int(reentrant.entries().size()); }});
    EXPECT_TRUE(reentrant.remove("b"));
    EXPECT_EQ(looked, 3);
}

TEST(Text, TrimAndCaseBlindEquality)
{
    EXPECT_EQ(trimmed(" \t 12 \t"), "12");
    EXPECT_EQ(trimmed(" \t "), "");
    EXPECT_TRUE(equalsIgnoreCase("OverlayInput1In", "overlayinput1IN"));
    EXPECT_FALSE(equalsIgnoreCase("Ä", "ä"));
    EXPECT_FALSE(equalsIgnoreCase("ab", "abc"));
    const std::tuple<const char*, const char*, bool> endings[] = {
        {"Player.EXE", ".exe", true}, {"Name.Text", ".text", true}, {".exe", ".exe", true},
        {"exe", ".exe", false},       {"x.exé", ".exe", false},    {"", "", true},
    };
    for (const auto& [text, suffix, ends] : endings)
        EXPECT_EQ(endsWithIgnoreCase(text, suffix), ends) << text << " " << suffix;
}

}  // namespace
}  // namespace kvn
