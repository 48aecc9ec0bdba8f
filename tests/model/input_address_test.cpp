// The one reader of input addresses: what an address shows and which local
// files it names, and that white space or a control character at an end or
// in the scheme (of it or of an address it wraps) is refused, never trimmed,
// for every code point that Qt or ICU calls a space or a control.
#include "model/chosen_folders.h"
#include "model/input_address.h"

#include <QChar>
#include <QDir>
#include <gtest/gtest.h>
#include <string>
#include <unicode/uchar.h>
#include <vector>

namespace kvn {
namespace {

// By hand: Qt's converters take a U+FEFF at the start for a byte-order mark and drop it.
std::string utf8(char32_t c)
{
    if (c < 0x80)
        return std::string(1, char(c));
    if (c < 0x800)
        return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    if (c < 0x10000)
        return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    return {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
            char(0x80 | (c & 0x3F))};
}

std::vector<std::string> filesOf(const InputAddress& read)
{
    std::vector<std::string> files;
    for (const QString& file : read.files)
        files.push_back(file.toStdString());
    return files;
}

// Every code point some reader takes for white space or a control (Qt's
// trimming, ICU's three space tests and its controls, a URL parser's C0
// controls and space), and the format characters (U+FEFF, U+200B, …) of
// either's tables.
bool anyReaderTrims(char32_t c)
{
    const auto category = QChar::category(c);
    return QChar::isSpace(c) || u_isspace(UChar32(c)) || u_isUWhiteSpace(UChar32(c)) || u_isWhitespace(UChar32(c)) ||
           u_iscntrl(UChar32(c)) || u_charType(UChar32(c)) == U_FORMAT_CHAR || category == QChar::Separator_Space ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
           category == QChar::Other_Control || category == QChar::Other_Format || c <= 0x20;
}

TEST(InputAddress, EverySpaceAndControlIsRefusedAtAnEndAndInTheScheme)
{
    int judged = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;  // no UTF-8 form
        const bool trims = anyReaderTrims(c);
        EXPECT_EQ(invisibleCodePoint(c), trims) << std::hex << unsigned(c);
        if (!trims)
            continue;
        ++judged;
        const std::string point = utf8(c);
        for (const std::string& text : {point + "file:///tmp/x", "file:///tmp/x" + point, "fi" + point + "le:///tmp/x",
                                        "view-source:" + point + "file:///tmp/x"})
            EXPECT_TRUE(readInputAddress(text).refused()) << std::hex << unsigned(c) << " in " << text;
        EXPECT_TRUE(namesPrivateFile(point + "/tmp/x")) << std::hex << unsigned(c) << ": what is refused is not judged";
    }
    EXPECT_GT(judged, 200);
    for (const char* visible : {"a", "/", ":", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xA5"})
        EXPECT_FALSE(readInputAddress(std::string(visible) + "file:///tmp/x" + visible).refused()) << visible;
}

TEST(InputAddress, TheRefusalSaysWhereAndWhat)
{
    const std::string why = ", white space or a control character: addresses are read as written, never trimmed";
    std::string wrapped;
    for (int i = 0; i < 17; ++i)
        wrapped += "cache:";
    const struct {
        std::string address;
        std::string refusal;
    } cases[] = {
        {"\nfile:///x", "Refused: \\x0Afile:///x begins with U+000A" + why},
        {"\xC2\xA0" "file:///x", "Refused: \xC2\xA0" "file:///x begins with U+00A0" + why},
        {"\xEF\xBB\xBF" "file:///x", "Refused: \xEF\xBB\xBF" "file:///x begins with U+FEFF" + why},
        {"file:///x\xE2\x80\xA8", "Refused: file:///x\xE2\x80\xA8 ends with U+2028" + why},
        {"fi le:///x", "Refused: fi le:///x has U+0020 in its scheme" + why},
        {"fi\tle:///x", "Refused: fi\\x09le:///x has U+0009 in its scheme" + why},
        {"file\xE3\x80\x80:///x", "Refused: file\xE3\x80\x80:///x has U+3000 in its scheme" + why},
        {"file:///a\tb", "Refused: file:///a\\x09b holds U+0009, a control character: addresses are read as written"},
        {"file:///a\xC2\x85" "b", "Refused: file:///a\xC2\x85" "b holds U+0085, a control character: addresses are read as written"},
        {"view-source: file:///x", "Refused: view-source: file:///x wraps an address that begins with U+0020" + why},
        {"concat:/a.ts|\xE2\x80\x83/b.ts", "Refused: concat:/a.ts|\xE2\x80\x83/b.ts wraps an address that begins with U+2003" + why},
        {wrapped + "/x", "Refused: " + wrapped + "/x wraps more than 16 addresses"},
    };
    for (const auto& c : cases) {
        const InputAddress read = readInputAddress(c.address);
        EXPECT_EQ(read.refusal, c.refusal) << c.address;
        EXPECT_TRUE(read.files.empty() && read.shown.isEmpty()) << c.address;
    }
}

TEST(InputAddress, WhatAnAddressShowsAndTheFilesItNames)
{
    const std::string here = QDir::currentPath().toStdString();
    const struct {
        std::string address;
        const char* scheme;
        std::vector<std::string> files;
    } cases[] = {
        {"file:///home/u/page.html", "file", {"/home/u/page.html"}},
        {"file://localhost/home/u/.ssh/id_rsa", "file", {"/home/u/.ssh/id_rsa"}},
        {"FILE://LOCALHOST/home/u/x", "file", {"/home/u/x"}},
        {"file:///home/u/%2Essh/id_rsa", "file", {"/home/u/.ssh/id_rsa"}},
        {"file:///home/u/show/%2E%2E/.ssh/id_rsa", "file", {"/home/u/show/../.ssh/id_rsa"}},
        {"file:///home/u/a%20b.html?x#y", "file", {"/home/u/a b.html"}},
        {"file:%2Fhome%2Fu%2Fx", "file", {"/home/u/x"}},
        {"view-source:file:///home/u/.ssh/id_rsa", "file", {"/home/u/.ssh/id_rsa"}},
        {"VIEW-SOURCE:view-source:file:///x", "file", {"/x"}},
        {"view-source:https://example.com/", "https", {}},
        {"file:///home/u/a b\xC2\xA0" "c.html", "file", {"/home/u/a b\xC2\xA0" "c.html"}},  // inside: a file's name
        {"/home/u/My Clip.mp4", "", {"/home/u/My Clip.mp4"}},
        {"concat:a.ts|file:../.ssh/b.ts", "concat", {here + "/a.ts", "/../.ssh/b.ts", here + "/../.ssh/b.ts"}},
        {"https://example.com/a%20b", "https", {}},
        {"data:text/html,<p>x</p>", "data", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const InputAddress read = readInputAddress(c.address);
        EXPECT_FALSE(read.refused()) << c.address << ": " << read.refusal;
        EXPECT_EQ(read.scheme.toStdString(), c.scheme) << c.address;
        // A bare absolute path is a file too.
        EXPECT_EQ(read.isFilePage(), std::string(c.scheme) == "file" || c.address.starts_with('/')) << c.address;
        EXPECT_EQ(filesOf(read), c.files) << c.address;
    }
    EXPECT_EQ(readInputAddress("view-source:file:///x").shown, QString("file:///x"));
}

}  // namespace
}  // namespace kvn
