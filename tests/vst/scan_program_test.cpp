// The scanner with the real program as its child: what the child mode
// writes for a real module and for a broken one, and how scanModule and a
// scan pass describe a folder of our test plug-ins through it.
#include "audio/vst/module_search.h"
#include "audio/vst/scan_pass.h"
#include "audio/vst/scanner.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <utime.h>

namespace kvn::vst {

using test::bundle;

namespace {
// An exit code of -1 stands for a run that did not end normally.
struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    qint64 cpuMs = 0;  // the child's own user and system time
    QByteArray output;
};

// RUSAGE_CHILDREN adds up all children that have ended and been waited for, so one run's share is
// the difference of two readings. Seconds and microseconds are summed apart: 1.2 s user and 0.9 s
// system give 1000 + 1100 = 2100 ms.
qint64 childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The program in its scan mode as a user's shell would start it: no
// display, a home of its own.
ProgramRun runScanMode(const QStringList& arguments, const QString& home)
{
    // The environment starts out empty, so nothing of the test's own, DISPLAY for one, reaches the
    // child. The XDG folders lie under `home`, where filesUnder() finds whatever the child writes.
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "minimal");
    QDir().mkpath(home + "/run");
    QProcess process;
    process.setProcessEnvironment(env);
    const qint64 cpuBefore = childrenCpuMs();
    process.start(QStringLiteral(KVN_KAVREN_BIN), arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(20000);
    // Read after the wait, because a child counts in the usage only once it has ended and been
    // reaped.
    run.cpuMs = childrenCpuMs() - cpuBefore;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    return run;
}

// The one record after the marker; null when there is not exactly one.
nlohmann::json answerOf(const QByteArray& output)
{
    if (output.count("@@KVNVST@@") != 1)
        return nullptr;
    // The marker is 10 characters long; the record runs from there to the end of its line. Parsing
    // without exceptions turns bad JSON into a discarded value, which then fails the callers'
    // is_object() check.
    const qsizetype at = output.indexOf("@@KVNVST@@") + 10;
    return nlohmann::json::parse(output.mid(at, output.indexOf('\n', at) - at).toStdString(), nullptr, false);
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden entries are included because .config and .local, where a program would leave its
    // files, are hidden themselves.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

// Copies recursively. ASSERT_TRUE needs a void function and leaves only the current call, so after
// a failed copy the calling level still goes on with its next entry.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyTree(entry.filePath(), to + "/" + entry.fileName());
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), to + "/" + entry.fileName()));
    }
}

}  // namespace

// Restores the scan program to the real one after each test.
class ScanWithProgram : public ::testing::Test {
protected:
    // The scan program is a setting shared by the whole process, and tests below change it midway
    // to a missing path or a script, so each test sets it afresh.
    void SetUp() override { setScanProgram(QStringLiteral(KVN_KAVREN_BIN)); }
    void TearDown() override { setScanProgram({}); }
};

TEST(ScanMode, DescribesARealModuleAndEndsWithoutTouchingTheDataFolder)
{
    KVN_SKIP_WITHOUT_ZAM();
    const QString home = kvn::test::freshFolder("scan-home");
    const ProgramRun run = runScanMode({"--vst-scan=" + QString::fromStdString(test::zam("ZamCompX2"))}, home);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Its own work, whatever else the machine runs: well inside 2 s.
    EXPECT_LT(run.cpuMs, 2000);
    const nlohmann::json answer = answerOf(run.output);
    ASSERT_TRUE(answer.is_object()) << run.output.constData();
    // The defaults given to value() are the opposite of what is expected, here and in the next
    // test, so a missing key fails the check instead of passing it.
    EXPECT_EQ(answer.value("ok", false), true);
    EXPECT_EQ(answer.value("method", ""), "inprocess");
    ASSERT_EQ(answer["classes"].size(), 2u);
    const nlohmann::json& processor = answer["classes"][0];
    EXPECT_EQ(processor["name"], "ZamCompX2");
    EXPECT_EQ(processor["category"], "Audio Module Class");
    EXPECT_EQ(processor["subCategories"], "Fx|Dynamics|Stereo");
    EXPECT_EQ(processor["vendor"], "Damien Zammit");
    // A class id is 16 bytes, written as 32 upper-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(QString::fromStdString(processor["uid"])).hasMatch());
    EXPECT_EQ(answer["classes"][1]["category"], "Component Controller Class");
    // The run folder that runScanMode() makes does not count, as only files are listed.
    EXPECT_EQ(filesUnder(home), QStringList()) << "no log, settings or Last Preset";
}

TEST(ScanMode, ABundleWhoseLibraryIsNoLibraryIsAFailedRecord)
{
    const QString home = kvn::test::freshFolder("scan-home-bad");
    // The bundle has the layout of a real one, with the library in the platform's folder under
    // Contents. The search for the library succeeds, and it is the loading that fails.
    const QString bad = kvn::test::freshFolder("bad") + "/Bad.vst3";
    QDir().mkpath(bad + "/Contents/x86_64-linux");
    QFile so(bad + "/Contents/x86_64-linux/Bad.so");
    ASSERT_TRUE(so.open(QIODevice::WriteOnly));
    so.write("#!/bin/sh\necho not a library\n");
    so.close();
    // The option's second spelling: the path as the next argument.
    const ProgramRun run = runScanMode({"--vst-scan", bad}, home);
    // The exit code is still 0: a module that cannot be loaded is a result the child reports in
    // its record, not a failure of the child.
    EXPECT_EQ(run.exitCode, 0);
    const nlohmann::json answer = answerOf(run.output);
    ASSERT_TRUE(answer.is_object()) << run.output.constData();
    EXPECT_EQ(answer.value("ok", true), false);
    EXPECT_NE(answer.value("error", ""), "");
    EXPECT_TRUE(answer["classes"].empty());
}

TEST_F(ScanWithProgram, EachModuleOfAFolderIsDescribedTheWayItCan)
{
    // The hanging module's limit is short; the others get the real one, so
    // that a busy machine's slow start is never taken for a hang.
    const struct {
        const char* name;
        const char* method;
        const char* error;  // empty: ok
    } cases[] = {
        {"KvnGainInfo", "moduleinfo", ""},
        {"KvnGain", "child", ""},
        {"KvnNoisy", "child", ""},
        {"KvnInstrument", "child", ""},
        {"KvnNullFactory", "child", "gave no plug-in factory"},
        {"KvnCrash", "child", "The plugin crashed while scanning"},
        {"KvnHang", "child", "Timed out while scanning"},
        {"KvnExit3", "child", "The scanner returned no result (exit code 3)"},
        {"KvnGarbage", "child", "Invalid scanner output"},
        {"KvnFlood", "child", "Invalid scanner output"},
    };
    for (const auto& c : cases) {
        const std::string path = bundle(c.name);
        // The name becomes a std::string because == on two C strings would compare their
        // addresses.
        const ModuleRecord r = scanModule(path, std::string(c.name) == "KvnHang" ? 1500 : kScanTimeoutMs);
        EXPECT_EQ(r.path, path);
        // The time is filled in for failed modules as well; without it a later pass could not tell
        // that they are unchanged.
        EXPECT_EQ(r.mtime, moduleMtime(path));
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.ok, *c.error == 0) << c.name << ": " << r.error;
        // The expected text need only occur somewhere in the error. For the good cases it is empty
        // and is found in any string, so the check on `ok` above decides those.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        if (*c.error == 0) {
            ASSERT_FALSE(r.classes.empty()) << c.name;
            EXPECT_NE(r.classes[0].name, "") << c.name;
        }
    }
    EXPECT_EQ(scanModule(bundle("KvnNoisy"), kScanTimeoutMs).classes[0].name, "KvnMisbehaving")
        << "the last marker's record, not the plug-in's own";
}

TEST_F(ScanWithProgram, TheModuleInfoFileSaysWhatTheModuleItselfSays)
{
    ModuleRecord declared;
    ASSERT_TRUE(readModuleInfo(bundle("KvnGainInfo"), declared));
    bool started = false;
    // scanInChild() loads the module although its bundle has an information file, which
    // scanModule() would have used. Only the classes are compared, since the two records differ in
    // their method.
    const ModuleRecord loaded = scanInChild(bundle("KvnGainInfo"), kScanTimeoutMs, started);
    ASSERT_TRUE(started);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.classes, declared.classes) << "the same class ids in the same text";
}

TEST_F(ScanWithProgram, WithoutAChildTheModuleIsDescribedInProcess)
{
    // A child that cannot be started differs from one that fails: only then does scanModule() load
    // the module in this process.
    setScanProgram(QStringLiteral("/nonexistent/kavren"));
    const ModuleRecord r = scanModule(bundle("KvnGain"), kScanTimeoutMs);
    EXPECT_EQ(r.method, "inprocess");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mtime, moduleMtime(bundle("KvnGain")));
    EXPECT_EQ(r.classes.size(), 2u);
}

TEST_F(ScanWithProgram, APassReusesRecordsOfUnchangedModulesAndRescansTouchedOnes)
{
    const QString folder = kvn::test::freshFolder("pass");
    // The test works on copies because it changes a file's time below, which must not happen to
    // the built plug-ins.
    for (const char* name : {"KvnGain", "KvnGainInfo", "KvnZoo", "KvnCrash"})
        copyTree(QString::fromStdString(bundle(name)), folder + "/plugins/" + name + ".vst3");
    // Each start of the child leaves its argument in a file.
    const QString counter = folder + "/starts.txt";
    const QString wrapper = folder + "/child.sh";
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script notes its first argument and then becomes the real program. Without exec the
    // shell would stand between the two and turn the crash of KvnCrash into an ordinary exit code.
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexec '%2' \"$@\"\n").arg(counter, KVN_KAVREN_BIN).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setScanProgram(wrapper);
    auto starts = [&] {
        QFile f(counter);
        // Before the first start there is no file, which counts as no starts.
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };

    const std::vector<std::string> folders{(folder + "/plugins").toStdString()};
    std::atomic<bool> cancel{false};
    const auto first = scanPass(folders, {}, false, cancel);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 4u);
    EXPECT_EQ(starts(), 3) << "the moduleinfo bundle needs no child";
    EXPECT_EQ((*first)[0].error, "The plugin crashed while scanning") << "KvnCrash first by name";

    const auto second = scanPass(folders, *first, false, cancel);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(starts(), 3) << "unchanged modules, failed ones too, start no child";

    const QString touched = folder + "/plugins/KvnZoo.vst3/Contents/x86_64-linux/KvnZoo.so";
    // The times compared are whole seconds, so a step of 100 s is sure to differ from the old one,
    // however fast the test runs.
    const qint64 later = QFileInfo(touched).lastModified().toSecsSinceEpoch() + 100;
    utimbuf times{time_t(later), time_t(later)};
    ASSERT_EQ(utime(QFile::encodeName(touched).constData(), &times), 0);
    const auto third = scanPass(folders, *second, false, cancel);
    ASSERT_TRUE(third);
    // One more than before: only KvnZoo, whose library was touched, needed a child.
    EXPECT_EQ(starts(), 4);
    EXPECT_EQ((*third)[3].mtime, later);

    // Forcing ignores the cached records but not the module information file: KvnGain, KvnZoo and
    // KvnCrash start a child again, 4 + 3 = 7.
    EXPECT_TRUE(scanPass(folders, *third, true, cancel));
    EXPECT_EQ(starts(), 7) << "a forced pass scans every module again";
    // With the flag set beforehand the pass returns no records, rather than a partial list, and
    // starts no child.
    cancel = true;
    EXPECT_FALSE(scanPass(folders, *third, true, cancel));
    EXPECT_EQ(starts(), 7);
}

TEST(ScanPlatform, AWindowlessPlatformOfThisQt)
{
    EXPECT_EQ(scanPlatformName(), "minimal") << "Debian's Qt ships libqminimal.so";
}

}  // namespace kvn::vst
