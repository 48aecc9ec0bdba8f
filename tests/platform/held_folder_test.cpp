// A folder held since it was judged: everything written beneath it stays
// beneath it, whatever links another account puts on its path or in it.
#include "platform/held_folder.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kvn {
namespace {

QByteArray heldBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putHeldBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << path.toStdString();
}

class HeldFolderTest : public ::testing::Test {
protected:
    HeldFolderTest()
    {
        root = test::freshFolder("held-folder");
        QDir().mkpath(root + "/judged");
        QDir().mkpath(root + "/secret");
        held = HeldFolder::open(root + "/judged");
    }
    QStringList secrets() const { return QDir(root + "/secret").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QString root;
    HeldFolderPtr held;
};

TEST_F(HeldFolderTest, WholeFilesReplaceOrAreMadeOnlyOnce)
{
    ASSERT_TRUE(held);
    EXPECT_EQ(held->path(), QFileInfo(root + "/judged").canonicalFilePath());
    ASSERT_TRUE(held->writeWhole("show.kavr", "first", 0600));
    EXPECT_EQ(test::fileMode(root + "/judged/show.kavr"), 0600);
    ASSERT_TRUE(held->writeWhole("show.kavr", "second", 0600));
    EXPECT_EQ(heldBytes(root + "/judged/show.kavr"), "second");

    QString why = "unset";
    EXPECT_FALSE(held->createWhole("show.kavr", "third", 0600, &why));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(heldBytes(root + "/judged/show.kavr"), "second");
    {
        HeldFolder::Temporary left = held->temporary("x.png", 0644);
        ASSERT_TRUE(left.isOpen());
    }  // never committed
    EXPECT_EQ(QDir(root + "/judged").entryList(QDir::Files | QDir::Hidden), QStringList{"show.kavr"});
}

// Another account's links: inside the folder, at a name or on the way to
// one, none is followed; a link at the name is replaced, never written
// through. Names that lead out are refused.
TEST_F(HeldFolderTest, NoLinkIsFollowedBeneathIt)
{
    putHeldBytes(root + "/secret/key", "SECRET");
    ASSERT_TRUE(QFile::link(root + "/secret/key", root + "/judged/key"));
    ASSERT_TRUE(QFile::link(root + "/secret", root + "/judged/d"));

    EXPECT_LT(held->openFile("key", O_WRONLY | O_CREAT | O_EXCL), 0);
    EXPECT_LT(held->openFile("key", O_WRONLY | O_APPEND), 0);
    EXPECT_LT(held->openFile("d/new", O_WRONLY | O_CREAT | O_EXCL), 0);
    EXPECT_FALSE(held->folder("d", true));
    EXPECT_FALSE(held->folder("d/e", true));
    EXPECT_TRUE(held->taken("key")) << "a link counts as taken";
    EXPECT_FALSE(held->isFolder("d")) << "a link to a folder is no folder";
    EXPECT_FALSE(held->writeWhole("d/new", "x", 0600));
    for (const char* out : {"../secret/new", "..", ".", "a//b", "/etc/x", ""})
        EXPECT_LT(held->openFile(out, O_WRONLY | O_CREAT | O_EXCL), 0) << out;

    ASSERT_TRUE(held->writeWhole("key", "MINE", 0600));
    EXPECT_EQ(heldBytes(root + "/secret/key"), "SECRET") << "the link is replaced, not written through";
    EXPECT_FALSE(QFileInfo(root + "/judged/key").isSymLink());
    EXPECT_EQ(secrets(), QStringList{"key"});
}

// A folder removed with everything in it: the links in it go, never what
// they lead to, and a link at the folder's name is not entered.
TEST_F(HeldFolderTest, AFolderIsRemovedWithoutFollowingItsLinks)
{
    putHeldBytes(root + "/secret/key", "SECRET");
    ASSERT_TRUE(held->folder("work/deep", true));
    ASSERT_TRUE(held->writeWhole("work/deep/cam1.mov", "video", 0600));
    ASSERT_TRUE(QFile::link(root + "/secret", root + "/judged/work/folder-link"));
    ASSERT_TRUE(QFile::link(root + "/secret/key", root + "/judged/work/deep/file-link"));
    EXPECT_TRUE(held->removeFolder("work"));
    EXPECT_FALSE(QFileInfo::exists(root + "/judged/work"));
    EXPECT_TRUE(held->removeFolder("work")) << "none is left there";

    ASSERT_TRUE(QFile::link(root + "/secret", root + "/judged/linked"));
    EXPECT_FALSE(held->removeFolder("linked"));
    EXPECT_EQ(secrets(), QStringList{"key"});
    EXPECT_EQ(heldBytes(root + "/secret/key"), "SECRET");
}

// The folder is held, not its path: a link put in place of the path after
// the hold leads nowhere, nor do folders made below it.
TEST_F(HeldFolderTest, APathFlippedAfterTheHoldLeadsNowhere)
{
    ASSERT_TRUE(QDir().rename(root + "/judged", root + "/moved"));
    ASSERT_TRUE(QFile::link(root + "/secret", root + "/judged"));
    ASSERT_TRUE(held->writeWhole("a.kavr", "x", 0600));
    const HeldFolderPtr below = held->folder("sub/deeper", true);
    ASSERT_TRUE(below);
    ASSERT_TRUE(below->writeWhole("b.png", "y", 0644));
    const int fd = held->openFile("c.ts", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(secrets().isEmpty()) << secrets().join(",").toStdString();
    EXPECT_EQ(heldBytes(root + "/moved/sub/deeper/b.png"), "y");
    EXPECT_TRUE(QFileInfo::exists(root + "/moved/c.ts"));
}

// A link on the way is followed only when this user or root made it: one
// another account made leads no hold anywhere, nor past it to a folder
// above.
TEST_F(HeldFolderTest, ALinkAnotherAccountMadeIsNotFollowed)
{
    ASSERT_TRUE(QFile::link(root + "/judged", root + "/own"));
    const HeldFolderPtr own = HeldFolder::open(root + "/own");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->sameFolder(*held));
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link is made only as root";
    ASSERT_TRUE(QFile::link(root + "/secret", root + "/foreign"));
    ASSERT_EQ(::lchown(QFile::encodeName(root + "/foreign").constData(), 4242, 4242), 0);
    QString why;
    EXPECT_FALSE(HeldFolder::open(root + "/foreign", &why));
    EXPECT_EQ(why, "a link another account made stands on its path");
    EXPECT_FALSE(HeldFolder::openNearest(root + "/foreign/new/x").folder);
    EXPECT_FALSE(holdNow(root + "/foreign/x.kavr").folder);
    EXPECT_TRUE(secrets().isEmpty());
}

// A file held for a later read is read as it was when held, whatever is
// put at its name since; a link at its name is followed as one on the way
// is: only when this user or root made it.
TEST_F(HeldFolderTest, AFileHeldIsReadThroughItsDescriptor)
{
    putHeldBytes(root + "/judged/t.gtzip", "judged");
    putHeldBytes(root + "/secret/t.gtzip", "secret");
    const auto file = HeldReadFile::hold(root + "/judged/t.gtzip");
    ASSERT_TRUE(file);
    ASSERT_TRUE(QFile::remove(root + "/judged/t.gtzip"));
    ASSERT_TRUE(QFile::link(root + "/secret/t.gtzip", root + "/judged/t.gtzip"));
    EXPECT_EQ(heldBytes(file->throughDescriptor()), "judged");
    ASSERT_TRUE(QFile::link(root + "/judged/t.gtzip", root + "/own.gtzip"));
    const auto own = HeldReadFile::hold(root + "/own.gtzip");
    ASSERT_TRUE(own);
    EXPECT_EQ(heldBytes(own->throughDescriptor()), "secret") << "this user's links lead where they lead";
    QString why;
    EXPECT_FALSE(HeldReadFile::hold(root + "/judged/t.gtzip/x", &why));
    EXPECT_EQ(why, "Not a directory");
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link is made only as root";
    ASSERT_TRUE(QFile::link(root + "/secret/t.gtzip", root + "/foreign.gtzip"));
    ASSERT_EQ(::lchown(QFile::encodeName(root + "/foreign.gtzip").constData(), 4242, 4242), 0);
    EXPECT_FALSE(HeldReadFile::hold(root + "/foreign.gtzip", &why));
    EXPECT_EQ(why, "a link another account made stands on its path");
}

TEST_F(HeldFolderTest, TheNearestFolderHoldsWhatIsNotMadeYet)
{
    const HeldFolder::Nearest nearest = HeldFolder::openNearest(root + "/judged/a/b/c");
    ASSERT_TRUE(nearest.folder);
    EXPECT_TRUE(nearest.folder->sameFolder(*held));
    EXPECT_EQ(nearest.rest, "a/b/c");
    const HeldFile file = withFoldersMade(holdNow(root + "/judged/a/b/c.edl"));
    ASSERT_TRUE(file.folder);
    EXPECT_EQ(file.name, "c.edl");
    EXPECT_TRUE(QFileInfo(root + "/judged/a/b").isDir());

    putHeldBytes(root + "/judged/plain", "file");
    const HeldFile blocked = withFoldersMade(holdNow(root + "/judged/plain/sub/x"));
    EXPECT_FALSE(blocked.folder) << "a file stands where a folder is named";
}

TEST_F(HeldFolderTest, OnlyItsOwnStaleTemporariesAreRemoved)
{
    for (const char* name : {"x.kavr.tmp-Ab3dE9", "x.kavr.tmp-abc", "y.kavr.tmp-Ab3dE9", "x.kavr"})
        putHeldBytes(root + "/judged/" + name, "t");
    held->removeStaleTemporaries("x.kavr");
    EXPECT_EQ(QDir(root + "/judged").entryList(QDir::Files, QDir::Name),
              (QStringList{"x.kavr", "x.kavr.tmp-abc", "y.kavr.tmp-Ab3dE9"}));
}

TEST_F(HeldFolderTest, ASaveThroughADeviceIsPlacedOnlyWhenWhole)
{
    ASSERT_TRUE(saveThrough(*held, "still.png", 0666, [](QIODevice& file) { return file.write("PNG") == 3; }));
    EXPECT_EQ(heldBytes(root + "/judged/still.png"), "PNG");
    EXPECT_FALSE(saveThrough(*held, "still.png", 0666, [](QIODevice& file) { return file.write("half") < 0; }));
    EXPECT_EQ(heldBytes(root + "/judged/still.png"), "PNG");
    EXPECT_EQ(QDir(root + "/judged").entryList(QDir::Files), QStringList{"still.png"});
}

// Another thread flips the folder's path between the real folder and a
// link to a secret one while writes go on: each write held before the
// flip lands in the folder it held, never in the secret one.
TEST_F(HeldFolderTest, WritesRacingAFlippedPathStayInTheHeldFolder)
{
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread flipper([&] {
        const QByteArray judged = QFile::encodeName(root + "/judged");
        const QByteArray away = QFile::encodeName(root + "/away");
        const QByteArray link = QFile::encodeName(root + "/link");
        const QByteArray secret = QFile::encodeName(root + "/secret");
        while (!stop) {
            ::rename(judged.constData(), away.constData());
            ::unlink(link.constData());
            ::symlink(secret.constData(), link.constData());
            ::rename(link.constData(), judged.constData());
            ::unlink(judged.constData());
            ::rename(away.constData(), judged.constData());
            ++flips;
        }
    });
    int written = 0;
    for (int i = 0; i < 400 || flips < 20; ++i) {
        const HeldFolderPtr folder = HeldFolder::openWithoutLinks(root + "/judged");
        if (!folder)
            continue;  // the link stood there: nothing is held
        written += folder->writeWhole(QString::number(i) + ".kavr", "x", 0600) ? 1 : 0;
    }
    stop = true;
    flipper.join();
    EXPECT_GT(written, 0);
    EXPECT_TRUE(secrets().isEmpty()) << secrets().size() << " files in the secret folder";
}

}  // namespace
}  // namespace kvn
