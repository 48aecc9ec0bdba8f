// Files from users and peers read under their cap, and nothing read of what
// is no plain file: a pipe nobody writes to, a device that never ends.
#include "model/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

}  // namespace

TEST(BoundedFile, ReadsAPlainFileUpToItsCapAndNothingElse)
{
    QTemporaryDir dir;
    const QString ten = write(dir, "ten", "0123456789");
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readBoundedFile(ten, 10), "0123456789") << "a file of exactly its cap";
    QByteArray large(3 * (1 << 20) + 7, 'x');
    large[large.size() - 1] = 'y';
    EXPECT_EQ(readBoundedFile(write(dir, "large", large), 64 << 20), large) << "more than a read's piece";

    struct Case {
        QString path;
        std::int64_t cap;
        QString error;
    } cases[] = {
        {ten, 9, "Unable to open " + ten + ": the file is larger than 9 bytes"},
        {dir.filePath("none"), 64, "Unable to open " + dir.filePath("none")},
        {dir.path(), 64, "Unable to open " + dir.path() + ": not a file"},
        {fifo, 64, "Unable to open " + fifo + ": not a file"},  // and the open did not wait for a writer
        {"/dev/zero", 64, "Unable to open /dev/zero: not a file"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(tryReadBoundedFile(c.path, c.cap, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(boundedFileAllowed(c.path, c.cap), false) << c.path.toStdString();
    }
    EXPECT_THROW(readBoundedFile(ten, 9), std::runtime_error);
}

// Whose bytes a file's are, judged on the descriptor read: another user's
// file, or one any user may write, may be another account's.
TEST(BoundedFile, SaysWhenTheFileMayBeAnotherAccounts)
{
    QTemporaryDir dir;
    const QString own = write(dir, "own", "mine");
    bool others = true;
    EXPECT_EQ(readBoundedFile(own, 10, &others), "mine");
    EXPECT_FALSE(others);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0646), 0);
    readBoundedFile(own, 10, &others);
    EXPECT_TRUE(others) << "any user may write it";
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0664), 0);
    EXPECT_TRUE(tryReadBoundedFile(own, 10, nullptr, &others));
    EXPECT_FALSE(others) << "its group may write it: the user's own group";
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    const QString theirs = write(dir, "theirs", "yours");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4242, 4242), 0);
    readBoundedFile(theirs, 10, &others);
    EXPECT_TRUE(others);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), ::geteuid(), 4242), 0);
    readBoundedFile(own, 10, &others);
    EXPECT_TRUE(others) << "another group may write it";
}

// A start sets aside what is no plain file; an earlier copy that cannot
// be replaced, a folder with something in it, never leaves a pipe in place.
TEST(BoundedFile, SetsAsideBesideAnEarlierCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    EXPECT_EQ(setAsideAsBad(path), path + QStringLiteral(".bad"));
    // Twice: the second pipe takes the place of the first one's copy.
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        EXPECT_EQ(setAsideAsBad(path), path + QStringLiteral(".bad2"));
        EXPECT_FALSE(QFileInfo::exists(path)) << start;
    }
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".bad/inside")).isDir());
}

// A show set aside keeps every earlier one: the first free name, and once
// all ten are taken the one changed longest ago.
TEST(BoundedFile, SetsAsideKeepingEarlierCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("last.kavr"));
    const auto bad = [&](int n) { return path + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n)); };
    for (int n = 1; n <= 10; ++n) {
        write(dir, "last.kavr", QByteArray::number(n));
        ASSERT_EQ(setAsideAsBad(path, EarlierBad::Kept), bad(n));
        // Each an hour older than the next, the fourth the oldest.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {n == 4 ? 1000 : 100000 + n * 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(bad(n)).constData(), times, 0), 0);
    }
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(readBoundedFile(bad(n), 10), QByteArray::number(n)) << n;
    write(dir, "last.kavr", "eleven");
    EXPECT_EQ(setAsideAsBad(path, EarlierBad::Kept), bad(4));
    EXPECT_EQ(readBoundedFile(bad(4), 10), "eleven");
    EXPECT_EQ(readBoundedFile(bad(5), 10), "5");
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(BoundedFile, CapTexts)
{
    EXPECT_EQ(byteCapText(64 << 20), "64 MB");
    EXPECT_EQ(byteCapText(1024), "1 KB");
    EXPECT_EQ(byteCapText(1536), "1536 bytes");
    EXPECT_EQ(byteCapText(10), "10 bytes");
}

}  // namespace kvn
