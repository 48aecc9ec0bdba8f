// The Zoom status cards: what each kind draws where.
#include "meetings/zoom/zoom_cards.h"

#include "meetings/common/meeting_card.h"

#include <QColor>
#include <QRect>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

// Pixels of `box` within `tolerance` of `colour` on every channel.
int countNear(const QImage& image, const QRect& box, QColor colour, int tolerance = 3)
{
    int found = 0;
    // A QRect's bottom() and right() are the last row and column inside it, hence the "<=".
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++found;
        }
    return found;
}

const QColor kWordmark(45, 140, 255);
// The card's background is (31, 31, 34), at least 27 away on each channel, so the tolerance cannot
// mistake one for the other.
const QColor kAvatar(58, 58, 64);
const QColor kText(176, 176, 184);
// The status text has two possible places: rows 400 to 459 when it stands alone, rows 530 to 589
// when a name is given.
const QRect kUpperText(40, 400, 1200, 60);
const QRect kLowerText(40, 530, 1200, 60);

TEST(ZoomCards, EachKindDrawsItsPartsInTheirPlaces)
{
    const struct {
        const char* what;
        QString name;
        bool service;
        bool wordmark;
        bool avatar;
        QRect textBox;  // where "Camera off" lands
        QRect emptyBox;
    } cases[] = {
        {"service card", {}, true, true, false, kUpperText, kLowerText},
        {"service card with a name", QStringLiteral("Anna"), true, true, false, kLowerText, kUpperText},
        {"participant card", QStringLiteral("Anna Maria Lopez"), false, false, true, kLowerText, kUpperText},
        {"participant card without a name", {}, false, false, false, kUpperText, kLowerText},
    };
    for (const auto& c : cases) {
        const QImage card = makeCard(c.name, QStringLiteral("Camera off"), c.service);
        ASSERT_EQ(card.size(), QSize(1280, 720)) << c.what;
        EXPECT_EQ(card.pixelColor(5, 5), QColor(31, 31, 34)) << c.what;
        // Comparing the outcome of the count with a bool lets one line check both that the
        // wordmark is there and that it is missing.
        EXPECT_EQ(countNear(card, QRect(0, 170, 1280, 200), kWordmark) > 500, c.wordmark) << c.what;
        EXPECT_EQ(countNear(card, QRect(530, 180, 220, 220), kAvatar, 2) > 5000, c.avatar) << c.what;
        EXPECT_GT(countNear(card, c.textBox, kText), 50) << c.what;
        // A name must not put this text colour into the upper band, so a count of 0 shows that the
        // status text really moved down.
        EXPECT_EQ(countNear(card, c.emptyBox, kText), 0) << c.what;
    }
}

TEST(ZoomCards, InitialsComeFromTheFirstTwoWords)
{
    // Runs of blanks count as one gap and a third word is ignored. The emoji takes two UTF-16
    // units, so cutting after the first QChar would leave half a character.
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        {"anna maria lopez", "AM"}, {"Ben", "B"}, {"  ben   smith ", "BS"}, {"élodie durand", "ÉD"}, {"", ""},
        {"\xF0\x9F\x98\x80 ann", "\xF0\x9F\x98\x80" "A"},  // a character beyond the BMP stays whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(meeting::initialsOf(QString::fromUtf8(c.name)).toStdString(), c.initials) << c.name;
}

TEST(ZoomCards, ALongTextIsCutToTheCardsWidth)
{
    // A service card without a name has its text in rows 400 to 459, the rows that the two strips
    // below cover.
    const QImage card = makeCard({}, QString(400, QLatin1Char('W')), true);
    // The strips are columns 0 to 38 and 1241 to 1279, the card's side margins. Text that was
    // merely centred and not cut would run through both.
    EXPECT_EQ(countNear(card, QRect(0, 400, 39, 60), kText), 0);
    EXPECT_EQ(countNear(card, QRect(1241, 400, 39, 60), kText), 0);
}

}  // namespace
}  // namespace kvn::zoom
