#pragma once
// A block of memory shared with a helper process by name: a file in the
// private run-time folder (runtime_folder.h), created exclusively with mode
// 0600, its room taken at creation (posix_fallocate: a full tmpfs fails
// here, never with SIGBUS on a later write) and mapped shared. The owner
// removes the name once the helper has mapped it, and at destruction; the
// memory lives while either side keeps it mapped. Or a block with no name,
// for a helper that reaches no folder of the user's: handed over by its
// descriptor, sealed so that neither side can shrink or grow it (a helper
// that shrank it would have this program fault on its next read). Any
// thread may read and write the memory; the owner of the object keeps it
// alive.
#include <cstdint>
#include <memory>
#include <string>

namespace kvn {

class SharedBlock {
public:
    virtual ~SharedBlock() = default;
    virtual std::uint8_t* data() = 0;
    virtual std::uint64_t size() const = 0;
    // Removes the block's name (the helper has it mapped); harmless twice.
    virtual void unlinkName() = 0;
    // A block with no name: the descriptor to hand over (still the
    // block's); -1 for a named one.
    virtual int descriptor() const { return -1; }
};

// Why a block could not be made: the system's error number, and whether the
// file was made but could not be mapped.
struct SharedBlockError {
    int code = 0;
    bool mapping = false;
};

// A new block at `path` of `size` bytes, zero-filled; null with the reason.
std::unique_ptr<SharedBlock> createSharedBlock(const std::string& path, std::uint64_t size,
                                               SharedBlockError* error);
// An existing block mapped by name, as the helper maps it (tools and
// tests); not the owner: it never removes the name. Null when it fails.
std::unique_ptr<SharedBlock> openSharedBlock(const std::string& path);
// A new block with no name of `size` bytes, zero-filled and sealed against
// shrinking and growing; null with the reason.
std::unique_ptr<SharedBlock> createSealedSharedBlock(std::uint64_t size, SharedBlockError* error);
// The helper's side of a sealed block it was handed: the descriptor is
// taken over (closed with the block). Null, and the descriptor closed, when
// it is not a sealed block or cannot be mapped.
std::unique_ptr<SharedBlock> mapSealedSharedBlock(int descriptor);
// The test double: heap memory of that size, zero-filled, with no name.
std::unique_ptr<SharedBlock> makeFakeSharedBlock(std::uint64_t size);

}  // namespace kvn
