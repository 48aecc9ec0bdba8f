// The Teams column of the meeting windows: links found in pasted text, the
// texts the checks show, and what registerUi plugs in (the eleven items on
// Teams inputs only, the page after Telemost, the tab, the Manager, the
// two dialogs).
#include "app/input_settings_tabs.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/teams/teams_windows.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"
#include "support/own_registries.h"
#include "teams_hosts_env.h"

#include <gtest/gtest.h>

namespace kvn::teams {
namespace {

// An empty `link` means that nothing was found. A link inside a sentence is cut out at the spaces
// with its query kept; a host without a dot passes when the link is the whole text, and comes back
// in lower case.
TEST(TeamsWindows, LinkInPastedText)
{
    const struct {
        const char* text;
        const char* link;
    } cases[] = {
        {"Join: https://sub.teamsorg.test/meet/123?p=x thanks", "https://sub.teamsorg.test/meet/123?p=x"},
        {"Join: https://localhost/meet/123?p=x thanks", ""},  // a host without a dot: never tried alone
        {" \t https://LOCALHOST/meet/9 \n", "https://localhost/meet/9"},  // the whole text
        {"Meeting ID meet/123 passcode x", ""},  // no word with a dot and a slash that is a link
        {"https://meet.kavren.test/BarRoom", ""},  // another service's link
        {"no link here", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractLink(QString::fromUtf8(c.text)), QString::fromUtf8(c.link)) << c.text;
}

TEST(TeamsWindows, CheckTexts)
{
    const meeting::WindowTexts& t = teamsUi().texts;
    EXPECT_EQ(t.noModuleInput, QStringLiteral("Add a Teams input first."));
    // linkForms() has its examples on one line, joined by " or ", and the notALink text below
    // shows them that way. Here they are broken before each "or", on a copy, because replace()
    // changes the string it is called on.
    EXPECT_EQ(t.noLink, QStringLiteral("Paste the meeting link:\n") + QString(linkForms()).replace(" or ", "\nor ") +
                            QStringLiteral("."));
    // One break after the heading and one before the second example, so a third example in
    // linkForms() would change this count.
    EXPECT_EQ(t.noLink.count('\n'), 2) << "each example on a line of its own";
    EXPECT_TRUE(t.noLink.endsWith(QStringLiteral("\u2026."))) << "the examples' ellipsis, then a full stop";
    EXPECT_EQ(t.notALink, QStringLiteral("This is not a meeting link (") + linkForms() + QStringLiteral(")."));
    EXPECT_EQ(t.accent, QStringLiteral("#2F7FD8"));
}

TEST(TeamsWindows, Registrations)
{
    kvn::test::OwnRegistries own;
    InputMenuRegistry menus;
    InputSettingsTabRegistry tabs;
    // The menu and tab registries are put into the context before registerUi runs, since it
    // reaches them through these pointers.
    own.context.inputMenus = &menus;
    own.context.inputSettingsTabs = &tabs;
    meeting::registerUi(teamsUi(), own.context);

    InputState teams;
    teams.type = "Teams";
    InputState longer;
    // A type that merely starts with "Teams" must not match; this catches a prefix comparison
    // where equality is needed.
    longer.type = "TeamsX";
    std::vector<std::string> shown;
    // `shown` collects the titles in registration order. It ends with eleven names and the
    // registry holds eleven items, so none is hidden for a fresh input that was never connected.
    for (const InputMenuItem& item : menus.items()) {
        EXPECT_FALSE(item.inCardMenu);
        EXPECT_FALSE(item.appliesTo(longer)) << item.title.toStdString();
        if (item.appliesTo(teams))
            shown.push_back(item.title.toStdString());
    }
    EXPECT_EQ(menus.items().size(), 11u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Teams Setup\u2026", "Teams Manager", "Connect", "Disconnect",
                                               "Meeting Settings", "Participant Source", "Video Type",
                                               "Participant Resolution", "Audio Source", "Mute Self", "Unmute Self"}))
        << "every entry in its place whatever the state";
    ASSERT_EQ(own.pages.entries().size(), 1u);
    const InputPageEntry& page = own.pages.entries()[0];
    // Compared as one list, so a failure prints all three values together.
    EXPECT_EQ((std::vector<QString>{page.title, page.icon, page.after}),
              (std::vector<QString>{"Teams", "grid", "Telemost"}));
    EXPECT_TRUE(page.inAddMenu);
    ASSERT_EQ(tabs.entries().size(), 1u);
    EXPECT_EQ(tabs.entries()[0].title, QStringLiteral("Teams"));
    EXPECT_TRUE(tabs.entries()[0].appliesTo(teams));
    EXPECT_FALSE(tabs.entries()[0].appliesTo(longer));
    ASSERT_EQ(own.windows.entries().size(), 1u);
    EXPECT_EQ(own.windows.entries()[0].title, QStringLiteral("Teams Manager"));
    EXPECT_EQ(own.windows.entries()[0].group, QStringLiteral("Teams"));
    EXPECT_TRUE(own.dialogs.find("teamsSetup") && own.dialogs.find("teamsManager"));
    // Registering the windows must not by itself make the module active.
    EXPECT_FALSE(isActive());
}

}  // namespace
}  // namespace kvn::teams
