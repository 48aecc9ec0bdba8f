/*
 * Checks how the user's private run-time folder is picked when the usual place is good, spoiled or
 * taken. The fixture moves the temp and cache folders into a directory of its own, and each test
 * prepares the usual path before asking rundir::runtimeFolder() for the answer. Repeated calls
 * stand for separate processes. What links them is on disk: the usual folder itself, or a record
 * in the cache folder that names the fresh one made in its stead.
 */
#include "platform/runtime_dir/runtime_dir.h"
#include "platform/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

// The temp folder and the cache folder of a run of their own, without
// $XDG_RUNTIME_DIR: the folder is <temp>/kavren-<uid>.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because the pointer from getenv need not outlive the
        // unsetenv below.
        saved_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        temp_ = root_.path().toStdString() + "/tmp";
        // QTemporaryDir makes just the root, and the temp folder has to exist before anything can
        // be created in it.
        QDir().mkpath(QString::fromStdString(temp_));
        setenv("TMPDIR", temp_.c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_.path().toStdString() + "/cache").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        usual_ = temp_ + "/kavren-" + std::to_string(getuid());
    }
    void TearDown() override
    {
        unsetenv("TMPDIR");
        setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    // Permission bits of the entry itself, or -1 if there is none. lstat does not follow a link,
    // so a link to a private folder cannot pass for one.
    static int mode(const std::string& path)
    {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    // A fresh folder is the usual path plus a dot and six more characters, hence the 7:
    // kavren-1000 could become kavren-1000.Ab12Cd. It must also exist with mode 0700.
    bool fresh(const std::string& path) const
    {
        return path.starts_with(usual_ + ".") && path.size() == usual_.size() + 7 && mode(path) == 0700;
    }

    QTemporaryDir root_;
    std::string saved_;
    std::string temp_;
    std::string usual_;
};

}  // namespace

TEST_F(RuntimeDir, MakesTheUsualFolderPrivateAndKeepsUsingIt)
{
    // This call creates the folder. The later ones must accept what they find there and return the
    // same path.
    const rundir::RuntimeFolder first = rundir::runtimeFolder();
    EXPECT_EQ(first.path, usual_);
    EXPECT_EQ(first.passedOver, "");
    EXPECT_EQ(mode(usual_), 0700);
    EXPECT_EQ(rundir::runtimeFolder().path, usual_);
    EXPECT_EQ(QFile::encodeName(privateRuntimeFolder()).toStdString(), usual_);
}

// A folder in the usual place that is not ours alone: every process of the
// user then meets in one fresh folder, the same one each time.
TEST_F(RuntimeDir, PassesOverAFolderThatIsNotOursAlone)
{
    // The makers are plain function pointers, so the lambdas capture nothing and get the path as
    // an argument.
    struct Case {
        const char* what;
        void (*make)(const std::string& usual);
    };
    const Case cases[] = {
        {"open to others", [](const std::string& usual) {
             mkdir(usual.c_str(), 0700);
             // mkdir's mode is cut by the umask, chmod's is not, so this sets exactly 0755
             // wherever the test runs.
             chmod(usual.c_str(), 0755);
         }},
        {"a link to a folder", [](const std::string& usual) {
             // The target is private and ours, so the link is the one thing to object to.
             mkdir((usual + "-elsewhere").c_str(), 0700);
             symlink((usual + "-elsewhere").c_str(), usual.c_str());
         }},
        {"a file", [](const std::string& usual) {
             QFile file(QString::fromStdString(usual));
             file.open(QIODevice::WriteOnly);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QString::fromStdString(temp_)).removeRecursively();
        // The record of the previous case's folder goes too, so each case has to make and record
        // its own.
        QDir(root_.path() + "/cache").removeRecursively();
        QDir().mkpath(QString::fromStdString(temp_));
        c.make(usual_);
        const rundir::RuntimeFolder first = rundir::runtimeFolder();
        EXPECT_TRUE(fresh(first.path)) << first.path;
        EXPECT_EQ(first.passedOver, usual_);
        EXPECT_EQ(rundir::runtimeFolder().path, first.path) << "a second process finds the same folder";
    }
}

TEST_F(RuntimeDir, PassesOverAFolderAnotherUserMadeFirst)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs root";
    // With mode 0700 the permissions are right, and after the chown the owner is the one thing
    // wrong.
    mkdir(usual_.c_str(), 0700);
    ASSERT_EQ(chown(usual_.c_str(), 4242, 4242), 0);
    const rundir::RuntimeFolder folder = rundir::runtimeFolder();
    EXPECT_TRUE(fresh(folder.path)) << folder.path;
    EXPECT_EQ(folder.passedOver, usual_);
}

// The kept path counts only while it names a private folder of ours made
// for the purpose; otherwise another fresh one is made and kept.
TEST_F(RuntimeDir, MakesAnotherFreshFolderWhenTheKeptOneIsNoLongerPrivate)
{
    mkdir(usual_.c_str(), 0777);
    chmod(usual_.c_str(), 0777);
    const std::string first = rundir::runtimeFolder().path;
    ASSERT_TRUE(fresh(first));
    // Opens the recorded folder to others. It still exists, so the next call has to notice its
    // mode and cannot make a new folder of the same name.
    chmod(first.c_str(), 0755);
    const std::string second = rundir::runtimeFolder().path;
    EXPECT_TRUE(fresh(second)) << second;
    EXPECT_NE(second, first);

    const QString record = root_.path() + "/cache/kavren/runtime-folder";
    QFile kept(record);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The usual path lacks the suffix of a fresh folder and still has mode 0777, so the record
    // must not be followed.
    kept.write(QByteArray::fromStdString(usual_ + "\n"));  // not one made for the purpose
    kept.close();
    const std::string third = rundir::runtimeFolder().path;
    EXPECT_TRUE(fresh(third)) << third;
    // The second folder is still private, but the overwritten record no longer leads to it, so a
    // third is made.
    EXPECT_NE(third, second);
}

TEST_F(RuntimeDir, SubfoldersArePrivateToo)
{
    const std::string folder = rundir::runtimeFolder().path;
    EXPECT_EQ(rundir::privateSubfolder(folder, "netsim"), folder + "/netsim");
    EXPECT_EQ(mode(folder + "/netsim"), 0700);
    // An existing subfolder that others may enter is refused, not tightened. A name with a slash
    // and a missing parent are refused as well.
    chmod((folder + "/netsim").c_str(), 0755);
    EXPECT_EQ(rundir::privateSubfolder(folder, "netsim"), "");
    EXPECT_EQ(rundir::privateSubfolder(folder, "a/b"), "");
    EXPECT_EQ(rundir::privateSubfolder("", "netsim"), "");
}

}  // namespace kvn
