// Which input types each place offers for genlock.
#include "devices/decklink/genlock.h"

#include <gtest/gtest.h>

namespace kvn::decklink::test {
namespace {

// The three places do not nest: Syphon has the menu but not the render clock, VideoCall the render
// clock but not the menu. Names are compared with their case, so "decklink" is refused in each
// place where "DeckLink" is accepted. A type offered nowhere, such as Video, has all three columns
// false.
TEST(GenlockOffers, EachPlaceHasItsOwnTypes)
{
    const struct {
        const char* type;
        bool function, menu, renderClock;
    } types[] = {
        {"DeckLink", true, true, true}, {"Camera", true, true, true},  {"NDI", true, true, true},
        {"Stream", true, true, true},   {"OMT", true, true, true},     {"Syphon", true, true, false},
        {"VideoCall", true, false, true}, {"Desktop", true, false, false}, {"Replay", true, false, false},
        {"Video", false, false, false}, {"Colour", false, false, false}, {"decklink", false, false, false},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(offeredForGenlock(GenlockOffer::Function, t.type), t.function);
        EXPECT_EQ(offeredForGenlock(GenlockOffer::InputMenu, t.type), t.menu);
        EXPECT_EQ(offeredForGenlock(GenlockOffer::RenderClock, t.type), t.renderClock);
    }
}

}  // namespace
}  // namespace kvn::decklink::test
