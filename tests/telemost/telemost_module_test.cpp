/*
 * Checks what the Telemost module hands to the shared meeting code: the link finder, the rating
 * words, the module table and the functions built from that table. The tests need no session,
 * store or network, and they compare names and texts literally, so a changed wording has to be
 * changed here too.
 */
#include "meetings/telemost/goloom.h"
#include "meetings/telemost/telemost_module.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

// The link may sit inside other text, directly after a colon or before a comma, and comes out
// normalised. A text that is nothing but a number with separators also counts: "  123 456-7  "
// gives the link for 1234567. The word Telemost beside a foreign host gives nothing.
TEST(TelemostModule, ExtractLink)
{
    const struct {
        const char* text;
        const char* link;
    } cases[] = {
        {"Join the meeting: https://telemost.yandex.ru/j/12345678901 (Telemost)", "https://telemost.yandex.ru/j/12345678901"},
        {"link:telemost.yandex.kz/j/1234567, see you", "https://telemost.yandex.kz/j/1234567"},
        {"Telemost call at noon https://TELEMOST.yandex.com/j/7654321", "https://telemost.yandex.com/j/7654321"},
        {"  123 456-7  ", "https://telemost.yandex.ru/j/1234567"},
        {"Telemost https://evil.example/j/1234567", ""},
        {"no link here", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractLink(QString::fromUtf8(c.text)).toStdString(), c.link) << c.text;
}

// Scores are matched exactly, so "poor" has no text although "POOR" has. Unknown, unrated and
// empty scores give an empty string, and Qt treats a null and an empty QString as equal here.
TEST(TelemostModule, QualityText)
{
    EXPECT_EQ(qualityText("EXCELLENT"), QStringLiteral("Excellent"));
    EXPECT_EQ(qualityText("GOOD"), QStringLiteral("Good"));
    EXPECT_EQ(qualityText("POOR"), QStringLiteral("Poor"));
    EXPECT_EQ(qualityText("poor"), QString());
    EXPECT_EQ(qualityText(kUnratedScore), QString());
    EXPECT_EQ(qualityText(""), QString());
}

// Route, capture name, sound and view settings are plain values, while joinExtras and
// normalizeLink are called through the table to prove that they are wired to the Telemost
// versions: the link ending in 1234567 gives that number as the meeting.
TEST(TelemostModule, Table)
{
    const meeting::ModuleTable table = telemostTable();
    EXPECT_EQ(table.route, "telemost");
    EXPECT_EQ(table.captureName, "telemost:return");
    EXPECT_EQ(table.brandColour, QColor(76, 200, 100));
    EXPECT_EQ(table.sound, meeting::SoundRouting::MixOnly);
    EXPECT_EQ(table.views, meeting::ViewRequest::WidthHeight);
    EXPECT_EQ(table.joinExtras(QStringLiteral("https://telemost.yandex.ru/j/1234567")).meeting, QStringLiteral("1234567"));
    EXPECT_EQ(table.normalizeLink(QStringLiteral("TELEMOST.YANDEX.COM/J/1234567")),
              QStringLiteral("https://telemost.yandex.com/j/1234567"));
}

TEST(TelemostModule, Functions)
{
    // Built without a store, which the function list and the texts do not need.
    meeting::MeetingModule module(telemostTable());
    const std::vector<FunctionRegistration> functions = module.functions();
    const struct {
        const char* name;
        const char* category;
        const char* help;
    } expected[] = {
        {"TelemostJoinMeeting", "Input",
         "Join a Yandex Telemost meeting: Value = the meeting link (https://telemost.yandex.ru/j/…) or its number."},
        {"TelemostLeaveMeeting", "Input", "Leave the Telemost meeting of the Telemost inputs."},
        {"TelemostMuteSelf", "Input", "Mute Kavren's microphone (the return audio) in the Telemost meeting."},
        {"TelemostUnMuteSelf", "Input", "Unmute Kavren's microphone in the Telemost meeting."},
        {"TelemostSelectParticipantByName", "Input", "Show the participant named Value on this Telemost input."},
        {"TelemostManagerShowHide", "General", "Show or hide the Telemost Manager."},
    };
    // Stops the test on a different count, because the loop below indexes expected by the size of
    // functions and would run past its end. The order of the functions is checked as well.
    ASSERT_EQ(functions.size(), std::size(expected));
    for (size_t i = 0; i < functions.size(); ++i) {
        EXPECT_EQ(functions[i].name, expected[i].name);
        EXPECT_EQ(functions[i].category, expected[i].category) << expected[i].name;
        EXPECT_EQ(functions[i].help, expected[i].help) << expected[i].name;
    }
    EXPECT_EQ(module.table().texts.linkNotSet, QStringLiteral("The Telemost meeting link is not set (Telemost Setup)"));
}

}  // namespace
}  // namespace kvn::telemost
