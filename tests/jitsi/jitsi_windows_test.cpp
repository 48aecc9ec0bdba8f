// The Jitsi column of the meeting windows: the link found in pasted text
// (a word without a dot or a slash is never tried alone; the whole text
// last) and the texts the checks show.
#include "meetings/common/windows/module_ui.h"
#include "meetings/jitsi/jitsi_windows.h"

#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

TEST(JitsiWindows, LinkInPastedText)
{
    const struct {
        const char* text;
        const char* link;
    } cases[] = {
        {"Join us: https://meet.kavren.test/BarRoom see you", "https://meet.kavren.test/BarRoom"},
        {"Kontur Talk: kavren.ktalk.ru/TalkRoom, see you", "https://kavren.ktalk.ru/TalkRoom,"},
        {"\t meet.kavren.test/Room \n", "https://meet.kavren.test/Room"},
        {"hello", ""},
        {"hello there", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractLink(QString::fromUtf8(c.text)).toStdString(), c.link) << c.text;
}

TEST(JitsiWindows, CheckTexts)
{
    const meeting::WindowTexts& t = jitsiUi().texts;
    EXPECT_EQ(t.noModuleInput, QStringLiteral("Add a Jitsi input first."));
    EXPECT_EQ(t.noLink, QStringLiteral("Paste the meeting link:\nhttps://<space>.ktalk.ru/<room>\nor "
                                       "https://<jitsi server>/<room>."));
    EXPECT_EQ(t.linkPlaceholder, QStringLiteral("https://<space>.ktalk.ru/<room>  or  https://<jitsi server>/<room>"));
    EXPECT_EQ(t.audioChoices, (std::vector<std::string>{"Isolated", "Mixed"}));
}

}  // namespace
}  // namespace kvn::jitsi
