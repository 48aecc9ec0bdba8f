// The MTS Link column of the meeting windows: links found in pasted text,
// the texts the checks show (the link example without a full stop), and
// what registerUi plugs in for "MtsLink" inputs only.
#include "app/input_settings_tabs.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_windows.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"
#include "support/own_registries.h"

#include <gtest/gtest.h>

namespace kvn::mtslink {
namespace {

TEST(MtsLinkWindows, LinkInPastedText)
{
    // An empty link means that nothing was found. The first text shows the clean-up: the host goes
    // to lower case, the double slash becomes one and the trailing slash is dropped. Bare numbers
    // without a host and another service's link are not taken.
    const struct {
        const char* text;
        const char* link;
    } cases[] = {
        {"Our webinar: https://MY.MTS-LINK.RU//j/123/456/ today", "https://my.mts-link.ru/j/123/456"},
        {"\n  https://my.mts-link.ru/j/123/456/session/789  \t", "https://my.mts-link.ru/j/123/456/session/789"},
        {"event 123/456 at noon", ""},
        {"https://teams.kavren.test/meet/1?p=x", ""},
        {"no link here", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractLink(QString::fromUtf8(c.text)), QString::fromUtf8(c.link)) << c.text;
}

TEST(MtsLinkWindows, TextsAndRegistrations)
{
    const meeting::WindowTexts& t = mtsLinkUi().texts;
    EXPECT_EQ(t.noModuleInput, QStringLiteral("Add an MTS Link input first."));
    EXPECT_EQ(t.noLink, QStringLiteral("Paste the meeting link: ") + linkForm()) << "no full stop";
    EXPECT_EQ(t.notALink, QStringLiteral("This is not a meeting link (") + linkForm() + QStringLiteral(")."));

    // The context holds pointers to the two registries below, so they must live as long as it is
    // used here.
    kvn::test::OwnRegistries own;
    InputMenuRegistry menus;
    InputSettingsTabRegistry tabs;
    own.context.inputMenus = &menus;
    own.context.inputSettingsTabs = &tabs;
    meeting::registerUi(mtsLinkUi(), own.context);
    InputState mts;
    mts.type = "MtsLink";
    InputState teams;
    teams.type = "Teams";
    // An assertion and not an expectation, since the lines below index into the items.
    ASSERT_EQ(menus.items().size(), 11u);
    EXPECT_EQ(menus.items()[0].title, QStringLiteral("MTS Link Setup\u2026"));
    EXPECT_EQ(menus.items()[1].title, QStringLiteral("MTS Link Manager"));
    // Not one of the eleven items may show on an input of another type.
    for (const InputMenuItem& item : menus.items())
        EXPECT_FALSE(item.appliesTo(teams)) << item.title.toStdString();
    // Showing and being enabled are separate questions: on an idle input items 2 and 3 both apply,
    // and they differ in that Disconnect is greyed out.
    EXPECT_TRUE(menus.items()[2].appliesTo(mts) && enabledFor(menus.items()[2], mts)) << "idle: Connect";
    EXPECT_TRUE(menus.items()[3].appliesTo(mts)) << "idle: Disconnect in its place";
    EXPECT_FALSE(enabledFor(menus.items()[3], mts)) << "idle: Disconnect off";
    // Exactly one page must be there before entry 0 is read.
    ASSERT_EQ(own.pages.entries().size(), 1u);
    EXPECT_EQ(own.pages.entries()[0].title, QStringLiteral("MTS Link"));
    EXPECT_EQ(own.pages.entries()[0].after, QStringLiteral("Telemost"));
    EXPECT_EQ(tabs.entries()[0].title, QStringLiteral("MTS Link"));
    EXPECT_EQ(own.windows.entries()[0].group, QStringLiteral("MTS Link"));
    // Both dialogs must be found under these exact names.
    EXPECT_TRUE(own.dialogs.find("mtslinkSetup") && own.dialogs.find("mtslinkManager"));
}

}  // namespace
}  // namespace kvn::mtslink
