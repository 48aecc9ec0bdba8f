// Invite links and invitation texts: which meeting ID and passcode they give.
#include "meetings/zoom/windows/invite_link.h"

#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

// The rows also fix the ranges and the precedence: 9 to 11 digits make an ID, 8 are too few and
// leave it to the "Meeting ID" line, and of 12 the first 11 count.
TEST(InviteLink, MeetingIdAndPasscode)
{
    struct Case {
        const char* what;
        const char* text;
        bool found;
        const char* id;        // "=" : left as it was
        const char* passcode;  // "=" : left as it was
    };
    // Spaces inside a written ID are dropped, so "850 1234 5678" gives 85012345678.
    const Case cases[] = {
        {"a link with pwd=", "https://zoom.us/j/85012345678?pwd=AbC.1-x#success", true, "85012345678", "AbC.1-x"},
        {"a sub-domain and /wc/join/", "https://us02web.zoom.us/wc/join/123456789", true, "123456789", "="},
        {"12 digits: the first 11", "https://zoom.us/j/123456789012", true, "12345678901", "="},
        {"8 digits, then a Meeting ID line", "https://zoom.us/j/12345678\nMeeting ID: 850 1234 5678", true,
         "85012345678", "="},
        {"the written passcode beats pwd=", "https://zoom.us/j/85012345678?pwd=fromLink\nPasscode: 654321", true,
         "85012345678", "654321"},
        {"Password in any case", "meeting id 123 456 7890\nPASSWORD: s3cr3t!", true, "1234567890", "s3cr3t!"},
        {"the link's ID beats the line", "Meeting ID: 111 222 333\nhttps://zoom.us/s/999888777", true, "999888777",
         "="},
        {"another host is no link", "https://zoom.example/j/85012345678?pwd=x", false, "=", "="},
        {"no ID but a passcode", "Passcode: 654321", false, "=", "="},
        {"nothing", "", false, "=", "="},
    };
    for (const Case& c : cases) {
        // Both results start as "=", a value that no text here yields, so a row that expects "="
        // proves that the parser did not write to it. Without an ID even a passcode that was found
        // is not handed over.
        QString id = QStringLiteral("=");
        QString passcode = QStringLiteral("=");
        EXPECT_EQ(parseInviteLink(QString::fromUtf8(c.text), id, passcode), c.found) << c.what;
        EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.what;
        EXPECT_EQ(passcode, QString::fromUtf8(c.passcode)) << c.what;
    }
}

}  // namespace
}  // namespace kvn::zoom
