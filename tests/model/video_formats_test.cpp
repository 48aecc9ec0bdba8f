/*
 * Checks how a format name such as "PAL 50i" becomes a frame rate, a field rate and a short label,
 * and which format a territory starts with. Names are matched exactly, and an unknown one counts
 * as 29.97. The label joins the height from the size text with the rate from the name.
 */
#include "model/video_formats.h"

#include <gtest/gtest.h>

namespace kvn {

TEST(VideoFormats, RatesAndFieldRates)
{
    struct Case {
        const char* format;
        double rate, fieldRate;
    };
    // An "i" name carries its field rate, so "PAL 50i" runs at 25 frames. For "p" and "psf" both
    // rates are equal.
    const Case cases[] = {
        {"PAL 50i", 25.0, 50.0},        {"NTSC 59.94i", 29.97, 59.94}, {"NTSC 60i", 30.0, 60.0},
        {"PAL 25p", 25.0, 25.0},        {"FILM 24psf", 24.0, 24.0},    {"FILM 23.976p", 23.976, 23.976},
        {"FILM 23.98p", 23.98, 23.98},  {"240p", 240.0, 240.0},        {"pal 50i", 29.97, 29.97},
        {"", 29.97, 29.97},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(videoFormatRate(c.format), c.rate) << c.format;
        EXPECT_DOUBLE_EQ(videoFormatFieldRate(c.format), c.fieldRate) << c.format;
    }
    EXPECT_NE(videoFormatRate("FILM 23.976p"), videoFormatRate("FILM 23.98p"));
}

TEST(VideoFormats, Labels)
{
    // An empty size counts as 1080 high, but "1920x" leaves the height out.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1920x1080", "PAL 50i", "1080i50"},     {"1920x1080", "NTSC 59.94i", "1080i59.94"},
        {"1280x720", "NTSC 59.94p", "720p59.94"}, {"3840x2160", "FILM 23.976p", "2160p23.98"},
        {"", "PAL 25p", "1080p25"},             {"1920x1080", "FILM 24psf", "1080p24"},
        {"1920x1080", "unknown", "1080p29.97"}, {"x720", "PAL 50p", "720p50"},
        {"1920x", "PAL 50p", "p50"},            {"1920x1080", "100p", "1080p100"},
        {"1920x1080", "pal 50i", "1080i59.94"},  // the label doubles any "i" name
    };
    for (const auto& [size, format, label] : cases)
        EXPECT_EQ(videoModeLabel(size, format), label) << size << " " << format;
}

TEST(VideoFormats, DefaultFollowsTheTerritory)
{
    EXPECT_EQ(ntscTerritories.size(), 40u);
    for (QLocale::Territory t : {QLocale::Japan, QLocale::Brazil, QLocale::UnitedStates, QLocale::Palau})
        EXPECT_EQ(videoFormatForTerritory(t), "NTSC 29.97p") << t;
    for (QLocale::Territory t : {QLocale::Germany, QLocale::UnitedKingdom, QLocale::AnyTerritory})
        EXPECT_EQ(videoFormatForTerritory(t), "PAL 50p") << t;

    // Compared through the system's own territory, so the check holds on a machine set to any
    // region.
    EXPECT_EQ(defaultVideoFormat(), videoFormatForTerritory(QLocale::system().territory()));
}

}  // namespace kvn
