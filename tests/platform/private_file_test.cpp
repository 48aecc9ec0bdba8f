#include "platform/private_file.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
