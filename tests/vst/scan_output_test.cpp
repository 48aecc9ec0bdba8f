// The scan child's answer and how the parent reads it; the child's
// command line.
#include "audio/vst/scan_child.h"
#include "audio/vst/scan_output.h"

#include <gtest/gtest.h>

namespace kvn::vst {

namespace {
// A record as the child makes it. The path is left empty, as readScanAnswer() puts in the one it
// is given.
ModuleRecord echo()
{
    ModuleRecord r;
    r.ok = true;
    r.method = kMethodInProcess;
    r.classes = {{"Echo", "Maker", "ABCDEF0123456789ABCDEF0123456789", "Audio Module Class", "Fx|Delay", "1", "3.7"}};
    return r;
}
}  // namespace

TEST(ScanAnswer, IsOneLineAfterTheMarkerReadFromTheLastMarker)
{
    const std::string answer = scanAnswer(echo());
    // rfind with position 0 tests for a prefix. The leading newline puts the marker at the start
    // of a line even when a plug-in has printed half a line before it.
    ASSERT_EQ(answer.rfind("\n@@KVNVST@@{", 0), 0u);
    EXPECT_EQ(answer.find('\n', 1), answer.size() - 1) << "no line breaks inside";

    ModuleRecord expected = echo();
    // The parent sets the path to the one it asked about and the method to "child", whatever the
    // child wrote: here "inprocess".
    expected.path = "/m.vst3";
    expected.method = "child";
    const QByteArray noise = "plug-in chatter\n@@KVNVST@@{\"ok\":false}\nmore chatter\n";
    // The answer alone; the answer after an earlier false marker and before more output; and the
    // answer without its final newline, which ends where the output ends.
    for (const QByteArray& output : {QByteArray::fromStdString(answer),
                                     noise + QByteArray::fromStdString(answer) + "after the answer\n",
                                     noise + QByteArray::fromStdString(answer).chopped(1)})
        EXPECT_EQ(readScanAnswer("/m.vst3", output, false, 0), expected) << output.constData();

    // Texts that are no UTF-8 are written, replaced, rather than lost.
    ModuleRecord odd = echo();
    // The byte FF occurs nowhere in valid UTF-8. It comes back as U+FFFD, the replacement
    // character, whose UTF-8 bytes are EF BF BD.
    odd.classes[0].name = "Bad \xFF name";
    const ModuleRecord read = readScanAnswer("/m.vst3", QByteArray::fromStdString(scanAnswer(odd)), false, 0);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.classes[0].name, "Bad \xEF\xBF\xBD name");
}

TEST(ScanAnswer, FailuresHaveTheirTexts)
{
    // The first case pairs this good answer with a crash: the crash counts, and the answer is
    // dropped.
    const std::string good = scanAnswer(echo());
    const struct {
        QByteArray output;
        bool crashed;
        int exitCode;
        const char* error;
    } cases[] = {
        {QByteArray::fromStdString(good), true, 0, "The plugin crashed while scanning"},
        {"no answer at all\n", false, 3, "The scanner returned no result (exit code 3)"},
        {"", false, 0, "The scanner returned no result (exit code 0)"},
        {"\n@@KVNVST@@this is no record\n", false, 0, "Invalid scanner output"},
        {"\n@@KVNVST@@", false, 0, "Invalid scanner output"},
        {"\n@@KVNVST@@[1,2]\n", false, 0, "Invalid scanner output"},
        {"\n@@KVNVST@@{\"ok\":\"yes\"}\n", false, 0, "Invalid scanner output"},
        {"\n@@KVNVST@@{\"classes\":[{\"name\":[]}]}\n", false, 0, "Invalid scanner output"},
    };
    for (const auto& c : cases) {
        const ModuleRecord r = readScanAnswer("/m.vst3", c.output, c.crashed, c.exitCode);
        EXPECT_FALSE(r.ok);
        // Nothing half read is kept: the case with a class whose name is an array yields no class
        // at all.
        EXPECT_TRUE(r.classes.empty());
        EXPECT_EQ(r.method, "child");
        EXPECT_EQ(r.path, "/m.vst3");
        EXPECT_EQ(r.error, c.error) << c.output.constData();
    }
}

TEST(ScanChildPath, TheLastScanOptionWins)
{
    // Either spelling works, the name is case-sensitive, and the first argument is the program's
    // own name and is skipped. An option without a value gives an empty path, which QString
    // compares as equal to a null one.
    const struct {
        QStringList arguments;
        const char* path;
    } cases[] = {
        {{"kavren"}, ""},
        {{"kavren", "--vst-scan="}, ""},
        {{"kavren", "--vst-scan=/a.vst3"}, "/a.vst3"},
        {{"kavren", "--vst-scan", "/b c.vst3"}, "/b c.vst3"},
        {{"kavren", "--vst-scan"}, ""},
        {{"kavren", "--vst-scan=/a.vst3", "--vst-scan", "/b.vst3"}, "/b.vst3"},
        {{"kavren", "--VST-SCAN=/a.vst3"}, ""},
        {{"--vst-scan=/program-name-is-not-read.vst3"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanChildPath(c.arguments), QString::fromUtf8(c.path)) << c.arguments.join(' ').toStdString();
}

}  // namespace kvn::vst
