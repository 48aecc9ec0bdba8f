/*
 * Pins down how typed text becomes a meeting link and how the number is read back out of it. The
 * cases run normalizeLink on the default endpoints and on a made-up table, then meetingNumber on
 * finished links; an empty string stands for a refusal throughout.
 */
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/meeting_link.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

// Accepted links come out in one form: https, lower-case host and path, no query or fragment. A
// bare number may hold spaces, tabs, line ends and hyphens, which are dropped before its digits
// are counted: "123-456-7890" gives 1234567890, while 5 or 21 digits are refused.
TEST(MeetingLink, Normalised)
{
    const struct {
        const char* typed;
        const char* link;
    } cases[] = {
        {"  https://telemost.yandex.ru/j/12345678901  ", "https://telemost.yandex.ru/j/12345678901"},
        {"HTTPS://TELEMOST.YANDEX.COM/J/12345678901?utm=x#top", "https://telemost.yandex.com/j/12345678901"},
        {"telemost.yandex.kz/j/123456", "https://telemost.yandex.kz/j/123456"},
        {"http://telemost.360.yandex.ru/j/99999999999999999999", "https://telemost.360.yandex.ru/j/99999999999999999999"},
        {"https://telemost.yandex.ru/j/12345678901abc", ""},  // digits running into letters
        {"https://telemost.yandex.ru/j/12345678901_", ""},
        {"https://evil.example/j/12345678901", ""},
        {"https://x.telemost.yandex.ru/j/12345678901", ""},  // a label in front of a web host
        {"https://telemost.yandex.ru.evil.example/j/12345678901", ""},
        {"12 345 678 90", "https://telemost.yandex.ru/j/1234567890"},
        {"123-456-7890", "https://telemost.yandex.ru/j/1234567890"},
        {"1234567890", "https://telemost.yandex.ru/j/1234567890"},
        {"\t123 456-78901\n", "https://telemost.yandex.ru/j/12345678901"},
        {"12345", ""},
        {"123456789012345678901", ""},  // 21 digits
        {"12345a7890", ""},
        {"", ""},
        {"   ", ""},
    };
    // The typed text is printed on a failure, as the cases share one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(normalizeLink(QString::fromUtf8(c.typed)).toStdString(), c.link) << c.typed;
}

TEST(MeetingLink, OtherTable)
{
    // The first member is the base a bare number is put on, the second the list of hosts accepted
    // in a link.
    Endpoints table{QStringLiteral("https://meet.test"), {QStringLiteral("meet.test")}, {}, {}};
    EXPECT_EQ(normalizeLink(QStringLiteral("Meet.Test/j/1234567"), table), QStringLiteral("https://meet.test/j/1234567"));
    EXPECT_EQ(normalizeLink(QStringLiteral("1234567"), table), QStringLiteral("https://meet.test/j/1234567"));
    // The default host is refused here, which shows that the table passed in replaces the built-in
    // hosts and does not add to them.
    EXPECT_EQ(normalizeLink(QStringLiteral("telemost.yandex.ru/j/1234567"), table), QString());
}

// Takes the digits after the first "/j/", so "x/j/12/j/34" gives 12. The match is case-sensitive
// and a bare number gives nothing, so typed text has to go through normalizeLink first, which
// turns "/J/" into "/j/".
TEST(MeetingLink, Number)
{
    EXPECT_EQ(meetingNumber(QStringLiteral("https://telemost.yandex.ru/j/12345678901")), QStringLiteral("12345678901"));
    EXPECT_EQ(meetingNumber(QStringLiteral("x/j/12/j/34")), QStringLiteral("12"));
    EXPECT_EQ(meetingNumber(QStringLiteral("https://telemost.yandex.ru/J/123")), QString());
    EXPECT_EQ(meetingNumber(QStringLiteral("12345678901")), QString());
}

}  // namespace
}  // namespace kvn::telemost
