// Where modules are looked for and which are found: suffixes, depth,
// hidden entries, bundles not walked into, links back to a parent, and the
// change time of a bundle.
#include "audio/vst/module_search.h"
#include "model/app_settings.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace kvn::vst {

namespace {
// Checks the module search on real folder trees built in fresh test folders, and the search path
// on environment variables changed for one scope. touch() makes files and gives them fixed times
// in seconds, so expected change times are plain numbers. EnvironmentVariable puts back what it
// replaced, which keeps one block's settings out of the next. The settings test at the end works
// on a plain AppSettings value and needs no folders.
void touch(const QString& path, qint64 secondsSinceEpoch)
{
    // A path that exists, folders included, only gets its time changed. A missing one becomes an
    // empty file, with its parent folders made as needed.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    utimbuf times{time_t(secondsSinceEpoch), time_t(secondsSinceEpoch)};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

// Sets a variable, or removes it when value is null, until the end of the scope. The name is kept
// as a pointer, so it must outlive the object; the tests pass literals.
class EnvironmentVariable {
public:
    // The old value and whether there was one are read in the initialisers, before the body
    // changes the variable.
    EnvironmentVariable(const char* name, const char* value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable()
    {
        // had_ tells a variable that was not set from one that was set to nothing, so the former
        // is removed again instead of being left empty.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};
}  // namespace

TEST(SearchFolders, TheLinuxFoldersOrTheOnesTheEnvironmentNames)
{
    {
        EnvironmentVariable path("KVN_VST3_PATH", nullptr);
        EnvironmentVariable home("HOME", "/home/someone");
        EXPECT_EQ(searchFolders(),
                  (std::vector<std::string>{"/home/someone/.vst3", "/usr/lib/vst3", "/usr/local/lib/vst3"}));
    }
    {
        // Without HOME the user's folder is left out, and the two system folders remain.
        EnvironmentVariable path("KVN_VST3_PATH", nullptr);
        EnvironmentVariable home("HOME", nullptr);
        EXPECT_EQ(searchFolders(), (std::vector<std::string>{"/usr/lib/vst3", "/usr/local/lib/vst3"}));
    }
    // The variable replaces the usual folders rather than adding to them. Colons separate the
    // entries, the empty one between two colons is dropped, and a space is part of a name.
    EnvironmentVariable path("KVN_VST3_PATH", "/opt/a::/opt/b c");
    EXPECT_EQ(searchFolders(), (std::vector<std::string>{"/opt/a", "/opt/b c"}));
}

TEST(FindModules, TakesTheSuffixInAnyCaseNineLevelsDeepAndNothingElse)
{
    const QString f = kvn::test::freshFolder("find");
    // inner.vst3 has a matching suffix but lies inside a bundle, so it must not be listed.
    QDir().mkpath(f + "/b.vst3/Contents/inner.vst3");
    QDir().mkpath(f + "/C.VST3");
    touch(f + "/a.vst3", 1000);
    touch(f + "/x.vst3.bak", 1000);
    touch(f + "/.hidden.vst3", 1000);
    touch(f + "/.hiddendir/z.vst3", 1000);
    // nine ends at d8, eight folders below f. deep9.vst3 is therefore an entry of the ninth level
    // and is found, while deep10.vst3 inside d9 is on the tenth and is not.
    QString nine = f;
    for (int level = 1; level <= 8; ++level)
        nine += QStringLiteral("/d%1").arg(level);
    QDir().mkpath(nine + "/deep9.vst3");
    QDir().mkpath(nine + "/d9/deep10.vst3");
    // The link leads back to the search folder. Following it would list the same modules again
    // under longer paths.
    ASSERT_EQ(symlink(QFile::encodeName(f).constData(), QFile::encodeName(f + "/loop").constData()), 0);

    // The same folder twice, once written another way: each module once.
    const std::vector<std::string> found = findModules({f.toStdString(), (f + "/.").toStdString(), "",
                                                        (f + "/missing").toStdString()});
    const std::string base = f.toStdString();
    // The order is by character code, so the capital C comes before a and b. Paths keep the first
    // spelling of the folder, without "/.".
    EXPECT_EQ(found, (std::vector<std::string>{base + "/C.VST3", base + "/a.vst3", base + "/b.vst3",
                                               nine.toStdString() + "/deep9.vst3"}));
}

TEST(ModuleMtime, ABundleIsAsNewAsItsNewestFileAmongTheFirst200)
{
    const QString f = kvn::test::freshFolder("mtime");
    touch(f + "/file.vst3", 1'000'000);
    EXPECT_EQ(moduleMtime((f + "/file.vst3").toStdString()), 1'000'000);
    EXPECT_EQ(moduleMtime((f + "/none.vst3").toStdString()), 0);

    const QString b = f + "/B.vst3";
    for (int i = 0; i < 250; ++i)
        touch(b + QStringLiteral("/Contents/Resources/r%1").arg(i), 2'000'000);
    // Making entries gave these folders the current time. They are set back after the files are
    // made, since a bundle's own time counts and would otherwise win.
    touch(b + "/Contents/Resources", 2'000'000);
    touch(b + "/Contents", 2'000'000);
    touch(b, 2'000'000);
    const std::string bundle = b.toStdString();
    EXPECT_EQ(moduleMtime(bundle), 2'000'000);

    // The files in the order the walk meets them.
    QStringList met;
    // A folder is listed in no promised order, so the names r0 to r249 do not tell which files
    // come first. The test takes the order from a walk of its own, which has to match the one in
    // moduleMtime for the indexes below to mean anything.
    for (QDirIterator it(b + "/Contents", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        met << it.next();
    ASSERT_EQ(met.size(), 250);
    // Index 230 is the 231st file met, past the limit; index 150 further down is the 151st and
    // within it.
    touch(met[230], 3'000'000);
    EXPECT_EQ(moduleMtime(bundle), 2'000'000) << "a file beyond the first 200 is not looked at";
    touch(met[150], 4'000'000);
    EXPECT_EQ(moduleMtime(bundle), 4'000'000);
    touch(b, 5'000'000);
    EXPECT_EQ(moduleMtime(bundle), 5'000'000);
}

TEST(PluginFolders, AnExactTextIsAddedOnce)
{
    AppSettings settings;
    settings.vst.folders = {"/opt/vst3"};
    // Only an identical text counts as a repeat. Another case or a closing slash makes a new
    // entry, so the five calls add three folders to the one already there.
    for (const char* folder : {"/opt/vst3", "/opt/VST3", "/opt/vst3/", "/srv/plugins", "/srv/plugins"})
        addPluginFolder(folder, settings);
    EXPECT_EQ(settings.vst.folders, (std::vector<std::string>{"/opt/vst3", "/opt/VST3", "/opt/vst3/", "/srv/plugins"}));
}

}  // namespace kvn::vst
