// The ZIP layer: archives put in place whole and owner-only, entries read
// back streamed or capped, and entry names that would leave their folder.
#include "platform/zip_archive.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

namespace {

// A file that cannot be opened reads as empty, so a missing file fails any comparison with
// expected content instead of stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // In a helper a failed ASSERT returns from the helper only; the calling test is marked failed
    // but goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A media-like file: bytes that do not compress.
QByteArray noise(int size, unsigned seed)
{
    QByteArray out(size, '\0');
    for (char& c : out) {
        // A linear congruential step that wraps at 32 bits, so a seed gives the same bytes on each
        // run. The top byte is taken because the low bits repeat after short periods. Seed 1
        // becomes 1103527590, whose top byte is 65, an 'A'.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    return out;
}

}  // namespace

TEST(ZipArchive, WritesStoredFilesAndADeflatedBufferInOrder)
{
    const QString folder = test::freshFolder("zip-write");
    const QByteArray clip = noise(300000, 1);
    putBytes(folder + "/clip.mp4", clip);
    const QByteArray doc = QByteArray(20000, 'x');

    ZipWriter writer;
    ASSERT_TRUE(writer.create(folder + "/show.kavrz"));
    ASSERT_TRUE(writer.addFileStored("media/0_clip.mp4", folder + "/clip.mp4"));
    // The same source goes in under a second name with a letter outside ASCII, which has to read
    // back unchanged below.
    ASSERT_TRUE(writer.addFileStored("media/1_é.mp4", folder + "/clip.mp4"));
    ASSERT_TRUE(writer.addBufferDeflated("preset.kavr", doc));
    QString error;
    ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
    EXPECT_EQ(test::fileMode(folder + "/show.kavrz"), 0600);
    // Hidden files are listed too, so a temporary whose name starts with a dot would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"clip.mp4", "show.kavrz"}))
        << "no temporary left behind";

    ZipReader reader;
    ASSERT_TRUE(reader.open(folder + "/show.kavrz"));
    ASSERT_EQ(reader.count(), 3);
    const struct {
        const char* name;
        ZipMethod method;
        qint64 size;
    } expected[] = {{"media/0_clip.mp4", ZipMethod::Stored, clip.size()},
                    {"media/1_é.mp4", ZipMethod::Stored, clip.size()},
                    {"preset.kavr", ZipMethod::Deflated, doc.size()}};
    for (int i = 0; i < 3; ++i) {
        const std::optional<ZipEntryInfo> info = reader.entry(i);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name, expected[i].name);
        EXPECT_EQ(info->method, expected[i].method) << info->name;
        EXPECT_EQ(info->size, expected[i].size) << info->name;
    }
    // 20000 equal bytes shrink to a small fraction; a buffer merely stored would still take 20000.
    EXPECT_LT(reader.entry(2)->compressedSize, 1000);
    // Index 3 is one past the last entry and yields an empty optional.
    EXPECT_FALSE(reader.entry(3));

    EXPECT_EQ(reader.extractToMemory(2, 1 << 20), doc);
    ASSERT_TRUE(reader.extractToFile(1, folder + "/out.mp4"));
    EXPECT_EQ(bytesOf(folder + "/out.mp4"), clip);
}

TEST(ZipArchive, FailedWriteLeavesTheEarlierArchive)
{
    const QString folder = test::freshFolder("zip-fail");
    const QString path = folder + "/show.kavrz";
    putBytes(path, "earlier");
    putBytes(folder + "/gone.mp4", "soon gone");
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.create(path));
        ASSERT_TRUE(writer.addFileStored("media/0_gone.mp4", folder + "/gone.mp4"));
        // The file goes after addFileStored has accepted it and before finish, so the failure has
        // to surface in finish, with the archive already begun.
        QFile::remove(folder + "/gone.mp4");
        QString error;
        EXPECT_FALSE(writer.finish(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    {
        // Destroyed without finish: giving up a writer must neither touch the earlier archive nor
        // leave a temporary beside it.
        ZipWriter unfinished;
        ASSERT_TRUE(unfinished.create(path));
        ASSERT_TRUE(unfinished.addBufferDeflated("preset.kavr", "{}"));
    }
    // Checked after both writers are gone, so whatever their destructors do is covered as well.
    EXPECT_EQ(bytesOf(path), "earlier");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"show.kavrz"});

    ZipWriter nowhere;
    QString error;
    EXPECT_FALSE(nowhere.create(folder + "/missing/show.kavrz", &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
}

TEST(ZipArchive, ReadingRefusesWhatIsNoArchiveOrTooLarge)
{
    const QString folder = test::freshFolder("zip-read");
    // Starts with the two letters a real archive starts with, so a look at those alone would not
    // be enough to refuse it.
    putBytes(folder + "/text.kavrz", "PK but not really a zip file");
    ZipReader reader;
    QString error;
    EXPECT_FALSE(reader.open(folder + "/text.kavrz", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(reader.open(folder + "/missing.kavrz"));
    // After failed opens the reader holds no entries, rather than a partial list.
    EXPECT_EQ(reader.count(), 0);

    ZipWriter writer;
    ASSERT_TRUE(writer.create(folder + "/big.zip"));
    ASSERT_TRUE(writer.addBufferDeflated("preset.kavr", QByteArray(5000, '{')));
    ASSERT_TRUE(writer.finish());
    ASSERT_TRUE(reader.open(folder + "/big.zip"));
    // The cap is inclusive: 5000 bytes are refused at 4999 and returned whole at 5000. The second
    // call uses the same reader, so a refusal must not spoil later reads.
    EXPECT_FALSE(reader.extractToMemory(0, 4999, &error));
    EXPECT_TRUE(error.contains("more than 4999 bytes")) << error.toStdString();
    EXPECT_EQ(reader.extractToMemory(0, 5000)->size(), 5000);
}

TEST(ZipArchive, ReadsFromMemoryAndFindsNamesInAnyCase)
{
    const QString folder = test::freshFolder("zip-memory");
    ZipWriter writer;
    ASSERT_TRUE(writer.create(folder + "/book.zip"));
    ASSERT_TRUE(writer.addBufferDeflated("xl/Workbook.xml", "<workbook/>"));
    ASSERT_TRUE(writer.addBufferDeflated("xl/_rels/workbook.xml.rels", "<Relationships/>"));
    // Differs from entry 0 in case only, so a lookup without case has two candidates and must
    // settle on the lower index.
    ASSERT_TRUE(writer.addBufferDeflated("XL/WORKBOOK.XML", "<second/>"));
    ASSERT_TRUE(writer.finish());

    ZipReader reader;
    ASSERT_TRUE(reader.openBytes(bytesOf(folder + "/book.zip")));
    EXPECT_EQ(reader.findNoCase("XL/workbook.XML"), 0) << "the first of a name";
    EXPECT_EQ(reader.findNoCase("xl/_RELS/workbook.xml.rels"), 1);
    // -1 means no such entry; 0 is a valid index, so callers cannot test the result as a boolean.
    EXPECT_EQ(reader.findNoCase("xl/sharedStrings.xml"), -1);
    EXPECT_EQ(reader.extractToMemory(0, 100), QByteArray("<workbook/>"));

    // Another archive opened in the same reader is found by its own names.
    ZipWriter other;
    ASSERT_TRUE(other.create(folder + "/other.zip"));
    ASSERT_TRUE(other.addBufferDeflated("xl/sharedStrings.xml", "<sst/>"));
    ASSERT_TRUE(other.finish());
    // Opening again must replace the names of the first archive: the workbook found at 0 before is
    // now absent, and index 0 belongs to the new entry.
    ASSERT_TRUE(reader.openBytes(bytesOf(folder + "/other.zip")));
    EXPECT_EQ(reader.findNoCase("XL/SharedStrings.xml"), 0);
    EXPECT_EQ(reader.findNoCase("xl/workbook.xml"), -1);

    QString error;
    EXPECT_FALSE(reader.openBytes("a,b\n1,2\n", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(reader.findNoCase("xl/workbook.xml"), -1);
}

TEST(ZipArchive, DamagedEntryNeverReplacesTheTarget)
{
    const QString folder = test::freshFolder("zip-damaged");
    const QByteArray clip = noise(100000, 2);
    putBytes(folder + "/clip.mp4", clip);
    ZipWriter writer;
    ASSERT_TRUE(writer.create(folder + "/a.zip"));
    ASSERT_TRUE(writer.addFileStored("media/0_clip.mp4", folder + "/clip.mp4"));
    ASSERT_TRUE(writer.finish());

    QByteArray archive = bytesOf(folder + "/a.zip");
    // A stored entry lies in the archive byte for byte, so the clip's first 64 bytes locate its
    // data. The local header comes before it, hence an offset above 0; the check also keeps a
    // failed search, -1, from being used as an index.
    const qsizetype at = archive.indexOf(clip.left(64));
    ASSERT_GT(at, 0);
    archive[at + 50000] = char(archive[at + 50000] ^ 0x5a);  // a stored byte flipped: the checksum fails
    putBytes(folder + "/a.zip", archive);

    putBytes(folder + "/target.mp4", "previous");
    ZipReader reader;
    // Opening still succeeds, as the directory is intact; the damage shows only when the entry's
    // data is read.
    ASSERT_TRUE(reader.open(folder + "/a.zip"));
    QString error;
    EXPECT_FALSE(reader.extractToFile(0, folder + "/target.mp4", &error));
    EXPECT_FALSE(error.isEmpty());
    // The old content survives, so extracted bytes must not reach the target before the checksum
    // has been verified.
    EXPECT_EQ(bytesOf(folder + "/target.mp4"), "previous");
    EXPECT_FALSE(reader.extractToMemory(0, 1 << 20));
}

// An entry that inflates to more than the archive says of it is cut one
// byte past its stated size and refused, whatever its reader's own cap:
// nothing past that is read, kept or written.
TEST(ZipArchive, AnEntryIsCutAtTheSizeTheArchiveStates)
{
    const QString folder = test::freshFolder("zip-lies");
    ZipWriter writer;
    ASSERT_TRUE(writer.create(folder + "/lies.zip"));
    ASSERT_TRUE(writer.addBufferDeflated("plugin/blob.bin", QByteArray(8 << 20, '\0')));
    ASSERT_TRUE(writer.finish());
    QByteArray archive = bytesOf(folder + "/lies.zip");
    // The uncompressed size, in the local header and in the central directory.
    const auto stateTen = [&archive](qsizetype at) {
        ASSERT_GE(at, 0);
        archive[at] = 10;
        archive[at + 1] = archive[at + 2] = archive[at + 3] = 0;
    };
    ASSERT_TRUE(archive.startsWith("PK\x03\x04"));
    stateTen(22);
    stateTen(archive.indexOf("PK\x01\x02") + 24);
    putBytes(folder + "/lies.zip", archive);

    ZipReader reader;
    ASSERT_TRUE(reader.open(folder + "/lies.zip"));
    ASSERT_EQ(reader.entry(0)->size, 10);
    const QString said = "plugin/blob.bin holds more than the 10 bytes the archive states";
    QString error;
    // The caller's cap of 4 GiB is far above the 8 MiB the entry inflates to, so only the stated
    // size can cause the refusal. The cast comes before the shift because shifting a 32-bit int by
    // 32 is undefined.
    EXPECT_FALSE(reader.extractToMemory(0, qint64(1) << 32, &error));
    EXPECT_EQ(error, said);
    // Cleared so that the next comparison cannot pass on the message of the call before.
    error.clear();
    EXPECT_FALSE(reader.extractToFile(0, folder + "/blob.bin", qint64(1) << 32, &error));
    EXPECT_EQ(error, said);
    EXPECT_FALSE(QFile::exists(folder + "/blob.bin"));
}

TEST(ZipArchive, EntryNamesThatLeaveTheirFolder)
{
    // Two dots count only as a whole path component, so "..intro..mp4" stays inside. "a/../../x"
    // goes one folder down and two up, ending outside. Backslashes separate like slashes, and
    // rooted or drive paths are refused on every platform. The empty name and "a/..", which lead
    // to the folder itself and not to a file in it, are refused too.
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"intro.mp4", true},      {"sub/intro.mp4", true},   {"..intro..mp4", true},
        {"../x", false},          {"a/../../x", false},      {"..\\x", false},
        {"a\\..\\..\\x", false},  {"/etc/passwd", false},    {"\\server\\x", false},
        {"C:/x", false},          {"..", false},             {"", false},
        {"a/..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryStaysInside(c.name), c.inside) << c.name;
}

}  // namespace kvn
