// What the plug-in prints, as log lines, and a package as it downloads.
#include "meetings/zoom/package_download.h"
#include "meetings/zoom/plugin_lines.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

// The unfinished end of one take() is kept for the next, so "tw" and "o" become "two". Carriage
// returns and outer spaces are trimmed, and empty lines are left out. finish() hands out an end
// that had no line break.
TEST(PluginLines, SplitTrimmedAndCutWithoutEnd)
{
    PluginLines lines;
    EXPECT_EQ(lines.take("one\r\n\ntw"), QStringList{"one"});
    EXPECT_EQ(lines.take("o\n  three  \nfour"), (QStringList{"two", "three"}));
    EXPECT_EQ(lines.finish(), QStringList{"four"});
    // A line that never ends is logged in pieces as it comes, never held whole.
    const QByteArray endless(3 * PluginLines::kMaxLineBytes + 10, 'x');
    const QStringList pieces = lines.take(endless);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), PluginLines::kMaxLineBytes);
    EXPECT_EQ(lines.take("y\n"), QStringList{QString(10, 'x') + "y"});
}

TEST(PackageDownload, WholeOnlyWithTheOffersSizeAndDigest)
{
    const QByteArray package = "PK\x03\x04 a package";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    // Feeds the parts in order to a new download and tells whether the result is accepted.
    const auto fed = [&](std::int64_t size, const QString& sha, const QList<QByteArray>& parts) {
        PackageDownload download(size, sha);
        for (const QByteArray& part : parts)
            download.take(part);
        return download.whole();
    };
    EXPECT_TRUE(fed(package.size(), digest, {package.left(3), package.mid(3)}));
    EXPECT_FALSE(fed(package.size(), digest, {package.left(3)})) << "short";
    EXPECT_FALSE(fed(package.size(), digest, {package, "x"})) << "long";
    EXPECT_FALSE(fed(package.size(), QString(64, 'a'), {package})) << "another digest";
    EXPECT_FALSE(fed(0, digest, {})) << "no size";
    // Four bytes fill the announced size exactly. The fifth is refused, and the refusal lasts:
    // even an empty part fails afterwards.
    PackageDownload long_(4, digest);
    EXPECT_TRUE(long_.take("abcd"));
    EXPECT_FALSE(long_.take("e"));
    EXPECT_FALSE(long_.take("")) << "nothing is stored once it was too long";
    EXPECT_TRUE(long_.tooLong());
}

}  // namespace
}  // namespace kvn::zoom
