// A folder copied by descriptors: folders and regular files only, nothing
// followed, bounded in bytes and depth, the copies given to an id.
#include "platform/folder_copy.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {
namespace {

// The ASSERT needs a void function and on failure returns only from here, so the calling test runs
// on without the file. The bytes reach the disk when `file` is closed on the way out.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that can't be opened reads as "(none)", so a missing copy can't pass for an empty one.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

int openFolder(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Opens both folders, hands over the bare descriptors and closes them itself afterwards. The
// result is 0 or an errno value such as EFBIG, returned directly, so the closes can't disturb it.
int copy(const QString& from, const QString& to, const FolderCopyLimits& limits)
{
    const int source = openFolder(from);
    const int target = openFolder(to);
    const int error = copyFolderContents(source, target, limits);
    ::close(source);
    ::close(target);
    return error;
}

TEST(FolderCopy, FoldersAndRegularFilesOnlyNothingFollowed)
{
    const QString from = test::freshFolder("copy-from");
    const QString to = test::freshFolder("copy-to");
    const QString outside = test::freshFolder("copy-outside");
    // Reachable from the source only through the two links made below.
    write(outside + "/secret", "SECRET");
    ASSERT_TRUE(QDir(from).mkpath("Local Storage/leveldb"));
    write(from + "/Cookies", "cookies");
    write(from + "/Local Storage/leveldb/000003.log", QByteArray(100000, 'x'));
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/secret").constData(), QFile::encodeName(from + "/link").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(from + "/folder-link").constData()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // copy that opened it that way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(from + "/pipe").constData(), 0600), 0);

    // The two regular files come to 7 + 100000 = 100007 bytes, well under 1048576, so the byte
    // limit plays no part here.
    EXPECT_EQ(copy(from, to, {.mostBytes = 1 << 20}), 0);
    EXPECT_EQ(read(to + "/Cookies"), "cookies");
    EXPECT_EQ(read(to + "/Local Storage/leveldb/000003.log"), QByteArray(100000, 'x'));
    QDir made(to);
    // System and Hidden matter: without System, Qt leaves pipes and dangling links out of the
    // list, and a wrongly copied one would go unseen.
    EXPECT_EQ(made.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Cookies", "Local Storage"}))
        << "no link, no pipe";
    EXPECT_EQ(test::fileMode(to + "/Cookies"), 0600);
}

TEST(FolderCopy, BoundedInBytesAndDepth)
{
    const QString from = test::freshFolder("copy-bounds");
    write(from + "/big", QByteArray(4096, 'x'));
    // The limit is inclusive: a 4096-byte file fails at 4095 and passes at 4096. Each call gets a
    // fresh target, so nothing from the refused copy is in the way.
    EXPECT_EQ(copy(from, test::freshFolder("copy-bounds-to"), {.mostBytes = 4095}), EFBIG);
    EXPECT_EQ(copy(from, test::freshFolder("copy-bounds-to2"), {.mostBytes = 4096}), 0);
    const QString deep = test::freshFolder("copy-deep");
    ASSERT_TRUE(QDir(deep).mkpath("a/b/c/d"));
    // "d" is the fourth folder down, so a depth of 3 refuses it and 4 lets it in. There are no
    // files here, so one byte is enough.
    EXPECT_EQ(copy(deep, test::freshFolder("copy-deep-to"), {.mostBytes = 1, .mostDepth = 3}), ELOOP);
    EXPECT_EQ(copy(deep, test::freshFolder("copy-deep-to2"), {.mostBytes = 1, .mostDepth = 4}), 0);
}

TEST(FolderCopy, TheCopiesAreGivenToTheIdAsked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another id needs root";
    const QString from = test::freshFolder("copy-owned");
    ASSERT_TRUE(QDir(from).mkpath("inner"));
    write(from + "/inner/file", "x");
    const QString to = test::freshFolder("copy-owned-to");
    // Only an owner is given, yet both the user and the group of the copies must become 4246, for
    // the folder made on the way as well as the file in it.
    EXPECT_EQ(copy(from, to, {.mostBytes = 10, .owner = 4246}), 0);
    for (const QString& path : {to + "/inner", to + "/inner/file"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(std::pair(info.st_uid, info.st_gid), std::pair(uid_t(4246), gid_t(4246))) << path.toStdString();
    }
}

}  // namespace
}  // namespace kvn
