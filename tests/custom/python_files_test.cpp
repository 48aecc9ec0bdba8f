// The interpreter choice and the script files of the custom inputs, in a
// data folder and HOME of the test's own.
#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "sources/custom/python_env.h"
#include "sources/custom/script_files.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

// Missing parent folders are made first, and the owner's execute bit is added to the permissions
// the file already has. The tests compare paths and never run the script, so a lone shell line is
// enough. A failed open ends only this helper, not the calling test.
void writeExecutable(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Each test gets an empty data folder, so no environment or script of an earlier test is found.
// The store is process-wide, so TearDown() removes the "custom" settings again.
class PythonChoice : public ::testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(test::freshFolder(QStringLiteral("custom-data"))); }
    void TearDown() override { setSettingsExt(Store::instance(), "custom", nullptr); }
    static void choose(const std::string& python)
    {
        setSettingsExt(Store::instance(), "custom", Json{{"python", python}});
    }
};

TEST_F(PythonChoice, OperatorThenOwnEnvironmentThenSearch)
{
    // Taken before the file at pythonBasePath() is written at the end, because that file would win
    // the search.
    const QString system = findSystemPython();
    ASSERT_FALSE(system.isEmpty());  // Debian's python3 on PATH
    EXPECT_EQ(pythonExecutable(), system);
    EXPECT_TRUE(pythonEnvPath().isEmpty());

    // An executable file at this path is all it takes for the own environment to come before the
    // search.
    writeExecutable(pythonEnvFolder() + "/bin/python3");
    EXPECT_EQ(pythonEnvPath(), pythonEnvFolder() + "/bin/python3");
    EXPECT_EQ(pythonExecutable(), pythonEnvPath());

    const QString chosen = dataFolder() + "/chosen/python";
    writeExecutable(chosen);
    // Spaces around the chosen path are cut off. A choice of spaces only counts as none, and a
    // path that does not exist falls back to the own environment instead of failing.
    choose("  " + chosen.toStdString() + " ");
    EXPECT_EQ(pythonExecutable(), chosen);
    choose("   ");
    EXPECT_EQ(pythonExecutable(), pythonEnvPath());
    choose((dataFolder() + "/missing").toStdString());
    EXPECT_EQ(pythonExecutable(), pythonEnvPath());

    writeExecutable(pythonBasePath());  // after a download set-up it is found first
    EXPECT_EQ(findSystemPython(), pythonBasePath());
}

TEST(ScriptFiles, ExamplesReferencesAndCopies)
{
    const QStringList examples = exampleScripts();
    ASSERT_FALSE(examples.isEmpty());
    QString tone;
    for (const QString& path : examples)
        if (QFileInfo(path).fileName() == "tone.py")
            tone = path;
    ASSERT_FALSE(tone.isEmpty());
    // Canonical paths are compared, so a link or a ".." in either path makes no difference.
    EXPECT_EQ(QFileInfo(resolveScriptPath("example:tone.py")).canonicalFilePath(), QFileInfo(tone).canonicalFilePath());
    // The prefix is matched with its case: "Example:" is no example reference and comes back
    // unchanged, as does an empty path.
    EXPECT_EQ(resolveScriptPath("Example:tone.py"), "Example:tone.py");
    EXPECT_EQ(resolveScriptPath(""), "");
    EXPECT_TRUE(QFileInfo::exists(hostScriptPath()));

    // The numbering depends on what the folder already holds; a tone.py left from before would
    // shift the first copy to "tone 2.py".
    QDir(scriptsFolder()).removeRecursively();
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << QFileInfo(copyExample(tone)).fileName();
    EXPECT_EQ(names, (QStringList{"tone.py", "tone 2.py", "tone 3.py"}));
    EXPECT_TRUE(QFileInfo(scriptsFolder() + "/tone 3.py").isWritable());

    const QString beat = test::freshFolder(QStringLiteral("beat")) + "/beat.txt";
    QFile f(beat);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The suffix is replaced, not appended: beat.txt becomes beat.py.
    EXPECT_EQ(QFileInfo(copyExample(beat)).fileName(), "beat.py");

    EXPECT_EQ(processingSizes, (QStringList{"Full", "Half", "Third", "Quarter"}));
    EXPECT_EQ(sizeLabel("Half"), "Half (fast; recommended)");
    EXPECT_EQ(sizeLabel("Quarter"), "Quarter (fastest)");
}

}  // namespace
}  // namespace kvn::custom
