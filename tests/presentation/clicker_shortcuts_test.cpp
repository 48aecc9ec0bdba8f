// The clicker's pair of shortcuts: one pair whatever was there, pointing at
// the last chosen presentation; other shortcuts stay as they were.
#include "model/app_settings.h"
#include "sources/presentation/clicker_shortcuts.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

Shortcut shortcut(const char* key, const char* fn, std::vector<std::string> modifiers = {})
{
    Shortcut s;
    s.key = key;
    s.fn = fn;
    s.modifiers = std::move(modifiers);
    // A value no call below passes, so a shortcut that still has it was not written by
    // addClickerShortcuts.
    s.input = "old";
    return s;
}

TEST(ClickerShortcuts, OnePairForTheLastChosenInput)
{
    AppSettings settings;
    // "Next" and "Prior" are the X11 names of PageDown and PageUp. Without modifiers and with an
    // item function they are replaced, even where key and direction disagree.
    settings.shortcuts = {shortcut("PageDown", "NextItem", {"Ctrl"}), shortcut("Next", "PreviousItem"),
                          shortcut("F1", "Cut"), shortcut("PageUp", "Fade"), shortcut("Prior", "NextItem")};
    addClickerShortcuts(settings, "deck-1");
    addClickerShortcuts(settings, "deck-2");
    // Five before, two replaced, two appended: 5 - 2 + 2 = 5. The second call also has to take out
    // the pair of the first, or there would be seven.
    ASSERT_EQ(settings.shortcuts.size(), 5u);
    EXPECT_EQ(settings.shortcuts[0].modifiers, std::vector<std::string>{"Ctrl"});  // with modifiers: stays
    EXPECT_EQ(settings.shortcuts[1].key, "F1");
    EXPECT_EQ(settings.shortcuts[2].fn, "Fade");  // another function: stays
    // References into the vector, taken only after the last call that may reallocate it.
    const Shortcut& next = settings.shortcuts[3];
    const Shortcut& previous = settings.shortcuts[4];
    EXPECT_EQ(std::tie(next.key, next.fn, next.title, next.input),
              std::make_tuple(std::string("PageDown"), std::string("NextItem"), std::string("Next slide (clicker)"),
                              std::string("deck-2")));
    EXPECT_EQ(std::tie(previous.key, previous.fn, previous.title, previous.input),
              std::make_tuple(std::string("PageUp"), std::string("PreviousItem"),
                              std::string("Previous slide (clicker)"), std::string("deck-2")));
    for (const Shortcut* s : {&next, &previous}) {
        // A UUID as text without braces: 32 hex digits and 4 hyphens. With braces it would be 38
        // long.
        EXPECT_EQ(s->id.size(), 36u);
        EXPECT_EQ(s->id.find('{'), std::string::npos);
        EXPECT_TRUE(s->modifiers.empty());
        EXPECT_EQ(s->display, "Default");
        EXPECT_TRUE(s->showInWeb);
        EXPECT_FALSE(s->local || s->showInTelestrator || s->disabled || s->assignToInputNumber);
        EXPECT_EQ(s->duration, 0);
        EXPECT_EQ(s->mix, 0);
    }
    EXPECT_NE(next.id, previous.id);
}

}  // namespace
}  // namespace kvn
