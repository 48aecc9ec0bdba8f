// Shared blocks as files in the private run-time folder: made once, with
// their room taken at once, mapped by name by the other side, named until
// the owner lets the name go.
#include "platform/shared_block.h"

#include "platform/runtime_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvn {
namespace {

// Creation is exclusive, so a file left by an aborted run would make it fail. Any such leftover is
// removed first.
std::string blockPath(const std::string& name)
{
    const std::string path = QFile::encodeName(privateRuntimeFolder()).toStdString() + "/" + name;
    ::unlink(path.c_str());
    return path;
}

bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

TEST(SharedBlock, BothSidesSeeTheSameBytesAndTheOwnerRemovesTheName)
{
    const std::string path = blockPath("kz-test-1-1");
    SharedBlockError error;
    auto owner = createSharedBlock(path, 4096, &error);
    ASSERT_TRUE(owner) << error.code;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
    auto other = openSharedBlock(path);
    ASSERT_TRUE(other);
    // The two blocks are separate mappings of one file, so a byte stored through one is read
    // through the other without any call in between.
    owner->data()[100] = 42;
    EXPECT_EQ(other->data()[100], 42);
    EXPECT_FALSE(createSharedBlock(path, 4096, &error)) << "made exclusively";
    EXPECT_EQ(error.code, EEXIST);
    // Removes the name while both mappings stand. Neither side may need the path after this.
    owner->unlinkName();
    EXPECT_FALSE(exists(path));
    other->data()[7] = 9;
    EXPECT_EQ(owner->data()[7], 9) << "the memory lives on without its name";
    other.reset();
    const std::string second = blockPath("kz-test-1-2");
    // The first block is destroyed by this assignment. Its name is already gone, so the new block
    // has a path of its own.
    owner = createSharedBlock(second, 4096, &error);
    owner.reset();
    EXPECT_FALSE(exists(second)) << "the destructor removes the name";
}

TEST(SharedBlock, NoRoomFailsAtCreationAndLeavesNoFile)
{
    const std::string path = blockPath("kz-test-2-1");
    SharedBlockError error;
    // 2 to the 50th bytes, a pebibyte, is more than the run-time folder can hold. The cast comes
    // before the shift because an int cannot be shifted that far.
    EXPECT_FALSE(createSharedBlock(path, std::uint64_t(1) << 50, &error));
    EXPECT_NE(error.code, 0);
    // The room is taken before the block is mapped, so the failure must not be reported as one of
    // mapping.
    EXPECT_FALSE(error.mapping);
    EXPECT_FALSE(exists(path));
}

}  // namespace
}  // namespace kvn
