// The one UTF-8 check and repair every road and writer uses.
#include "model/utf8_text.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8Text, Repair)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is well-formed
        {"a\x80" "b", "a" + kReplacement + "b"},
        {"\xFF\xFE", kReplacement + kReplacement},
        {"\xC0\xAF", kReplacement + kReplacement},                            // overlong "/"
        {"\xE2\x82", kReplacement},                                          // truncated: one subpart
        {"\xE2\x82x", kReplacement + "x"},
        {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},         // surrogate
        {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // above U+10FFFF
        {"\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},         // overlong
        {"\xF8\x88\x80\x80\x80", std::string() + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
    };
    for (const auto& [text, repaired] : cases) {
        EXPECT_EQ(validUtf8(text), repaired) << text;
        EXPECT_EQ(isValidUtf8(text), text == repaired) << text;
        EXPECT_TRUE(isValidUtf8(validUtf8(text)));
    }
}

// Long ASCII runs are checked a word at a time: a fault or a character at
// every offset around the words' edges is still seen.
TEST(Utf8Text, EveryOffsetOfLongText)
{
    for (std::size_t at = 0; at < 40; ++at) {
        std::string bad(48, 'a');
        bad[at] = '\x80';
        EXPECT_FALSE(isValidUtf8(bad)) << at;
        EXPECT_EQ(validUtf8(bad), std::string(at, 'a') + kReplacement + std::string(47 - at, 'a')) << at;
        std::string good(48, 'a');
        good.replace(at, 3, "\xE2\x82\xAC");
        EXPECT_TRUE(isValidUtf8(good)) << at;
        std::string cut = std::string(at, 'a') + "\xE2\x82";  // ends inside a character
        EXPECT_FALSE(isValidUtf8(cut)) << at;
    }
}

}  // namespace
}  // namespace kvn
