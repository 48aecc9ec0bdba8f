#include "platform/private_file.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// In a child of its own mount namespace (and a user namespace where the
// caller may not mount): a 64 KiB tmpfs at `folder`, filled to the last
// block, then `write` on it; its text comes back through a pipe, or
// "SKIP <why>" where no disk can be mounted.
std::string onFullDisk(const QString& folder, const std::function<std::string(const QString&)>& write)
{
    int out[2];
    if (::pipe(out) != 0)
        return "SKIP no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const auto answer = [&](const std::string& text) {
            [[maybe_unused]] const ssize_t n = ::write(out[1], text.data(), text.size());
            ::_exit(0);
        };
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            answer("SKIP no mount namespace");
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        const QByteArray at = QFile::encodeName(folder);
        if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") != 0)
            answer("SKIP no tmpfs: " + std::string(std::strerror(errno)));
        const int filler = ::open((at + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        const char block[4096] = {};
        while (::write(filler, block, sizeof block) > 0) {
        }
        ::close(filler);
        answer(write(folder));
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

}  // namespace

TEST(PrivateFile, WriteReplacesWholeWithOwnerOnlyAccess)
{
    const QString folder = test::freshFolder("private-write");
    const QString path = folder + "/file";
    ASSERT_TRUE(writePrivateFile(path, "first"));
    EXPECT_EQ(test::fileMode(path), 0600);
    ASSERT_TRUE(writePrivateFile(path, "second"));
    EXPECT_EQ(contents(path), "second");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"file"});

    QString error;
    EXPECT_FALSE(writePrivateFile(folder + "/missing/file", "x", &error));
    EXPECT_TRUE(error.contains("missing/file")) << error.toStdString();
}

// A full disk is said as the system says it, and the file stays as it was.
TEST(PrivateFile, AFullDiskIsItsOwnReason)
{
    const std::string text = onFullDisk(test::freshFolder("private-full"), [](const QString& folder) {
        QString error;
        const bool written = writePrivateFile(folder + "/show.kavr", QByteArray(16384, 'x'), &error);
        const bool left = !QDir(folder).entryList(QDir::Files).filter("tmp").isEmpty();
        return (written ? "written" : error.toStdString()) + (left ? " (a temporary left)" : "");
    });
    if (text.starts_with("SKIP "))
        GTEST_SKIP() << text;
    EXPECT_EQ(text, "No space left on device");
}

TEST(PrivateFile, CreateNeverReplaces)
{
    const QString folder = test::freshFolder("private-create");
    const QString path = folder + "/key";
    QString error = "unset";
    ASSERT_TRUE(createPrivateFile(path, "one", &error));
    EXPECT_EQ(test::fileMode(path), 0600);
    EXPECT_FALSE(createPrivateFile(path, "two", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(contents(path), "one");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"key"});
}

}  // namespace kvn
