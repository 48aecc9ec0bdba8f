#include "platform/shared_block.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvn {

namespace {

class MappedBlock : public SharedBlock {
public:
    // Takes over the mapping and, unless it is -1, the descriptor. With owner false, as for opened
    // and sealed blocks, unlinkName does nothing.
    MappedBlock(std::string path, void* base, std::uint64_t size, bool owner, int descriptor = -1)
        : path_(std::move(path)), base_(static_cast<std::uint8_t*>(base)), size_(size), linked_(owner),
          descriptor_(descriptor)
    {
    }
    ~MappedBlock() override
    {
        ::munmap(base_, size_);
        unlinkName();
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int descriptor() const override { return descriptor_; }
    std::uint8_t* data() override { return base_; }
    std::uint64_t size() const override { return size_; }
    void unlinkName() override
    {
        // The exchange lets one caller through, so a later call or the destructor cannot unlink a
        // new file made under the same path.
        if (linked_.exchange(false))
            ::unlink(path_.c_str());
    }

private:
    const std::string path_;
    std::uint8_t* const base_;
    const std::uint64_t size_;
    std::atomic<bool> linked_;
    const int descriptor_;
};

// Fixes the size and the set of seals. Shrinking would make access to the lost pages raise SIGBUS.
// Writing is not sealed, so both sides can still write.
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

class HeapBlock : public SharedBlock {
public:
    explicit HeapBlock(std::uint64_t size) : bytes_(size, 0) {}
    std::uint8_t* data() override { return bytes_.data(); }
    std::uint64_t size() const override { return bytes_.size(); }
    void unlinkName() override {}

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<SharedBlock> createSharedBlock(const std::string& path, std::uint64_t size, SharedBlockError* error)
{
    // O_EXCL makes an existing file an error, so a block is never laid over one in use.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = {errno, false};
        return nullptr;
    }
    // posix_fallocate gives its error as its result, not in errno.
    const int room = size == 0 ? EINVAL : ::posix_fallocate(fd, 0, off_t(size));
    // Reserving the space now turns a full file system into an error here, not a SIGBUS at a later
    // write.
    if (room != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        *error = {room, false};
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved before close and unlink, which may change errno.
    const int mapError = errno;
    ::close(fd);
    if (base == MAP_FAILED) {
        ::unlink(path.c_str());
        *error = {mapError, true};
        return nullptr;
    }
    return std::make_unique<MappedBlock>(path, base, size, true);
}

std::unique_ptr<SharedBlock> openSharedBlock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // mmap refuses a length of zero, so an empty file is turned away first.
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    void* base = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED)
        return nullptr;
    return std::make_unique<MappedBlock>(path, base, std::uint64_t(st.st_size), false);
}

std::unique_ptr<SharedBlock> createSealedSharedBlock(std::uint64_t size, SharedBlockError* error)
{
    const int fd = ::memfd_create("kavren-block", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        *error = {errno, false};
        return nullptr;
    }
    const int room = size == 0 ? EINVAL : ::posix_fallocate(fd, 0, off_t(size));
    // The seals go on after the space is reserved, since F_SEAL_GROW would forbid that growth.
    if (room != 0 || ::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        *error = {room != 0 ? room : errno, false};
        ::close(fd);
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        *error = {errno, true};
        ::close(fd);
        return nullptr;
    }
    // The descriptor stays open for the block's life, so that descriptor() can hand it out.
    return std::make_unique<MappedBlock>(std::string(), base, size, false, fd);
}

// Owns the descriptor from the call on: it is closed on failure, else by the block's destructor.
std::unique_ptr<SharedBlock> mapSealedSharedBlock(int descriptor)
{
    struct stat st {};
    void* base = MAP_FAILED;
    if ((::fcntl(descriptor, F_GET_SEALS) & kSeals) == int(kSeals) && ::fstat(descriptor, &st) == 0 && st.st_size > 0)
        base = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (base == MAP_FAILED) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<MappedBlock>(std::string(), base, std::uint64_t(st.st_size), false, descriptor);
}

std::unique_ptr<SharedBlock> makeFakeSharedBlock(std::uint64_t size) { return std::make_unique<HeapBlock>(size); }

}  // namespace kvn
