/*
 * Runs argument lists through the same option table and reader the program uses, and checks the
 * fields that come out. Besides the plain fields it covers the two derived answers: which preset
 * to open and which files to hand on.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <gtest/gtest.h>

namespace kvn {

namespace {
// Parses like start-up does, without ending the process on errors.
bool parse(const QStringList& arguments, CommandLine* line, QString* error = nullptr)
{
    QCommandLineParser parser;
    addCommandLineOptions(parser);
    // QCommandLineParser takes the first entry as the program's name, so one is put in front;
    // without it the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("kavren")} + arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    *line = readCommandLine(parser);
    return true;
}
}  // namespace

TEST(CommandLine, ReadsEveryOptionInBothSpellings)
{
    CommandLine line;
    ASSERT_TRUE(parse({"--user-data", "/d", "--snapshot=/s.png", "--eval", "t.js", "--eval-wait=250",
                       "--quit-after-snapshot", "--preset", "p.kavr", "--open-last", "--update-result=failed:5",
                       "a.kavr", "b.kavrz"},
                      &line));
    EXPECT_EQ(line.userData, "/d");
    EXPECT_EQ(line.snapshot, "/s.png");
    EXPECT_EQ(line.eval, "t.js");
    EXPECT_EQ(line.evalWaitMs, 250);
    EXPECT_TRUE(line.quitAfterSnapshot);
    EXPECT_TRUE(line.openLast);
    EXPECT_EQ(line.updateResult, "failed:5");
    EXPECT_EQ(line.presetChoice(), "p.kavr");
    // The --preset file comes first, then the loose files in the order typed.
    EXPECT_EQ(line.forwardedFiles(), (QStringList{"p.kavr", "a.kavr", "b.kavrz"}));
}

TEST(CommandLine, DefaultsAndTheWaitThatIsNoNumber)
{
    CommandLine line;
    ASSERT_TRUE(parse({}, &line));
    EXPECT_EQ(line.evalWaitMs, 1500);
    EXPECT_FALSE(line.openLast);
    EXPECT_TRUE(line.presetChoice().isEmpty());
    EXPECT_TRUE(line.forwardedFiles().isEmpty());
    // Without --preset the first loose file becomes the choice. A wait that is no number gives 0,
    // not the default of 1500.
    ASSERT_TRUE(parse({"--eval-wait", "abc", "../rel.kavr", "other.vmix"}, &line));
    EXPECT_EQ(line.evalWaitMs, 0);
    EXPECT_EQ(line.presetChoice(), "../rel.kavr");  // as typed
}

TEST(CommandLine, HelpVersionAndUnknownOptionsAreErrors)
{
    CommandLine line;
    QString error;
    // The last list fails because --user-data lacks its value.
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--version"}, QStringList{"--bogus"},
          QStringList{"--user-data"}}) {
        EXPECT_FALSE(parse(arguments, &line, &error)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace kvn
