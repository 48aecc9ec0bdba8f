// Class ids and their text: the bytes a Linux plug-in holds in memory are
// the 32 digits, so a moduleinfo "CID" or a preset written on another
// system names the same class.
#include "audio/vst/vst3/class_id.h"
#include "audio/vst/vst3/component.h"
#include "audio/vst/vst3/strings.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kvn::vst3 {

TEST(ClassId, BytesInMemoryOrderAreTheDigitsOfTheWords)
{
    // IComponent's id as the interface reference writes it.
    const Uid id = makeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    const unsigned char expected[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                        0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    EXPECT_EQ(std::memcmp(id.data(), expected, 16), 0);
    EXPECT_EQ(id, IComponent::iid);
    EXPECT_EQ(uidText(id), "E831FF31F2D54301928EBBEE25697802");
    EXPECT_EQ(uidText(FUnknown::iid), "0000000000000000C000000000000046");
}

TEST(ClassId, TextReadsBackToTheSameBytes)
{
    const Uid id = makeIid(0x4B564E54, 0x00000002, 0x50524F43, 0x00000001);
    EXPECT_EQ(uidFromText("4B564E540000000250524F4300000001"), id);
    EXPECT_EQ(uidFromText("4b564e540000000250524f4300000001"), id) << "lower case is read too";
    EXPECT_EQ(uidText(*uidFromText("00FF00FF00FF00FF00FF00FF00FF00FF")), "00FF00FF00FF00FF00FF00FF00FF00FF");
}

TEST(ClassId, OnlyThirtyTwoHexadecimalDigitsAreAnId)
{
    for (const char* text : {"", "4B564E540000000250524F430000000", "4B564E540000000250524F43000000011",
                             "4B564E54-0000-0002-5052-4F4300000001", "4B564E540000000250524F430000000G",
                             "{4B564E540000000250524F43000001}"})
        EXPECT_FALSE(uidFromText(text)) << text;
}

TEST(FixedTexts, ReadStopsAtTheArrayEnd)
{
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(textOf(unterminated), "abcd");
    char16 wide[5] = {u'Z', u'\u00E4', u'm', 0, u'x'};
    EXPECT_EQ(textOf(wide), "Z\xC3\xA4m");
    char16 out[6];
    EXPECT_FALSE(toUtf16("Kavren", out, 6)) << "no room for the terminating zero";
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(toUtf16("Kav", out, 6));
    EXPECT_EQ(std::u16string(out), u"Kav");
}

}  // namespace kvn::vst3
