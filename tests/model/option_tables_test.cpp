/*
 * Pins the fixed option tables by size, first row and last row, then checks the functions that
 * work on them. Lookups give the position of an exactly matching row, and choice lists build on
 * the same rows while keeping a stored value that is not among them. Because positions are checked
 * as well as texts, inserting or reordering rows can fail a test even when every text is still
 * there. The function groups are the exception to the fixed tables: they can grow while the
 * program runs.
 */
#include "model/option_tables.h"
#include "model/video_formats.h"

#include <gtest/gtest.h>

namespace kvn {

TEST(OptionTables, RowCountsAndLandmarks)
{
    struct Case {
        const char* name;
        OptionTable table;
        size_t rows;
        std::string_view first, last;
    };
    const Case cases[] = {
        {"aspectModes", aspectModes, 3, "Normal", "Anamorphic"},
        {"inputAspectModes", inputAspectModes, 4, "Normal", "Source"},
        {"inputThumbnailSizes", inputThumbnailSizes, 6, "208x156", "400x300"},
        {"themeNames", themeNames, 5, "Blue", "Charcoal8"},
        {"languages", languages, 2, "English", "Русский"},
        {"safeAreaModes", safeAreaModes, 12, "None", "Vertical 9:16"},
        {"scopeModes", scopeModes, 11, "None", "Vectorscope + Waveform Y + Preview"},
        {"outputSizes", outputSizes, 35, "160x120", "7680x4320"},
        {"defaultCategoryNames", defaultCategoryNames, 7, "None", "Blue"},
        {"categoryColours", categoryColours, 7, "#293038", "#191970"},
        {"goActions", goActions, 9, "Preview", "Nothing"},
        {"mouseClickActions", mouseClickActions, 16, "Preview", "Nothing"},
        {"addInputPages", addInputPages, 21, "Video", "Telestrator"},
        {"triggerNames", triggerNames, 19, "OnCompletion", "OnReplayEventsCompleted"},
        {"transitionEffects", transitionEffects, 20, "Fade", "Cut"},
        {"audioSourceChoices", audioSourceChoices, 18, "Master", "DEFG"},
        {"recordingFormats", recordingFormats, 6, "AVI", "vMix AVI"},
        {"aviCodecs", aviCodecs, 4, "DV Video Encoder", "YUV 4:2:2 Uncompressed"},
        {"ffmpegCodecs", ffmpegCodecs, 6, "MPEG-2", "VC-3"},
        {"ffmpegContainers", ffmpegContainers, 2, "Transport Stream (ts)", "Program Stream (mpg)"},
        {"ffmpegVideoQualities", ffmpegVideoQualities, 8, "8M", "75M"},
        {"ffmpegAudioQualities", ffmpegAudioQualities, 4, "384k", "64k"},
        {"encoderProfiles", encoderProfiles, 4, "H264Baseline", "HEVCMain"},
        {"newFileMinutes", newFileMinutes, 8, "None", "60"},
        {"shortcutButtonStyles", shortcutButtonStyles, 4, "Default", "Thumbnail"},
        {"directShowFilterNames", directShowFilterNames, 44, "AC3 Parser Filter", "WM ASF Writer"},
        {"videoFormats", videoFormats, 21, "PAL 50i", "240p"},
    };
    for (const Case& c : cases) {
        // Stops the test on a wrong count, because front() and back() below are undefined on an
        // empty table.
        ASSERT_EQ(c.table.size(), c.rows) << c.name;
        EXPECT_EQ(c.table.front(), c.first) << c.name;
        EXPECT_EQ(c.table.back(), c.last) << c.name;
        for (std::string_view row : c.table)
            EXPECT_FALSE(row.empty()) << c.name;
    }
    // Copied into vectors so that a single comparison covers length, order and values; these
    // tables hold numbers, so they do not fit the text cases above.
    EXPECT_EQ(std::vector<int>(mp4BitratesMbps.begin(), mp4BitratesMbps.end()),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 12, 16, 20, 25, 28, 32, 48, 50, 75}));
    EXPECT_EQ(std::vector<int>(recordingAudioBitratesKbps.begin(), recordingAudioBitratesKbps.end()),
              (std::vector<int>{96, 128, 160, 192, 384, 512}));
}

TEST(OptionTables, LookupsAreExact)
{
    EXPECT_TRUE(hasRow(audioSourceChoices, "MA"));
    EXPECT_TRUE(hasRow(audioSourceChoices, "AB"));
    // Matching takes whole rows: the letters M and B each occur in other rows, but "MB" is no row
    // of its own. Case counts too, so "fade" does not find "Fade".
    EXPECT_FALSE(hasRow(audioSourceChoices, "MB"));
    EXPECT_FALSE(hasRow(audioSourceChoices, "BC"));
    EXPECT_FALSE(hasRow(transitionEffects, "fade"));
    // Positions start at 0, so "Cut" at 19 is the last of the 20 transition effects. A text that
    // is no row gives -1, which callers must check before using it as an index.
    EXPECT_EQ(rowIndex(goActions, "Cut"), 1);
    EXPECT_EQ(rowIndex(mouseClickActions, "Cut"), 1);
    EXPECT_EQ(rowIndex(transitionEffects, "Cut"), 19);
    EXPECT_EQ(rowIndex(outputSizes, "1920x1080"), 24);
    EXPECT_EQ(rowIndex(themeNames, "Purple"), -1);
    EXPECT_EQ(categoryColours[2], "#006400");
}

TEST(OptionTables, ChoiceListsKeepStoredValuesThatAreNoRow)
{
    const OptionChoices row = optionChoices(ffmpegAudioQualities, "128k");
    EXPECT_EQ(row.rows, (std::vector<std::string>{"384k", "192k", "128k", "64k"}));
    EXPECT_EQ(row.selected, 2);
    // The unknown "96k" is appended after the four rows and selected there, at index 4, so showing
    // the list does not lose the stored value.
    const OptionChoices extra = optionChoices(ffmpegAudioQualities, "96k");
    ASSERT_EQ(extra.rows.size(), 5u);
    EXPECT_EQ(extra.rows.back(), "96k");
    EXPECT_EQ(extra.selected, 4);
    // An empty stored value is not appended; the selection falls to the first row instead.
    const OptionChoices empty = optionChoices(ffmpegAudioQualities, "");
    EXPECT_EQ(empty.rows.size(), 4u);
    EXPECT_EQ(empty.selected, 0);
}

TEST(OptionTables, DisplayHelpers)
{
    EXPECT_EQ(ownFormatName("vMix AVI"), "Kavren AVI");
    EXPECT_EQ(ownFormatName("vMix Video Codec"), "Kavren Video Codec");
    // Each occurrence is replaced, not just the first.
    EXPECT_EQ(ownFormatName("vMixvMix"), "KavrenKavren");
    EXPECT_EQ(ownFormatName("MP4"), "MP4");

    // Two names are given, so index 1 comes from them while 2 and 6 fall through to the default
    // names. Those end at 6, so 7 gives an empty text, as does a negative index.
    const std::vector<std::string> names{"All", "Cams"};
    EXPECT_EQ(categoryName(names, 1), "Cams");
    EXPECT_EQ(categoryName(names, 2), "Green");
    EXPECT_EQ(categoryName(names, 6), "Blue");
    EXPECT_EQ(categoryName(names, 7), "");
    EXPECT_EQ(categoryName({}, -1), "");
}

TEST(OptionTables, FunctionGroupsGrowOnlyByNewNames)
{
    // Measured instead of written as a number, so the test depends on the growth and not on how
    // many groups there are at the start.
    const size_t before = functionGroups().size();
    EXPECT_EQ(functionGroups().front(), "All");
    EXPECT_EQ(functionGroups()[16], "Browser");
    addFunctionGroup("Audio");
    EXPECT_EQ(functionGroups().size(), before);
    addFunctionGroup("Teleprompter");
    // The repeated call must change nothing: two calls with the same new name add one group.
    addFunctionGroup("Teleprompter");
    EXPECT_EQ(functionGroups().size(), before + 1);
    EXPECT_EQ(functionGroups().back(), "Teleprompter");
}

}  // namespace kvn
