#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kvn {

// Free pixel buffers by exact byte size, reused most recently returned
// first. Reached through VideoFrame::bufferPool(); lives until the process
// ends, so buffers released during exit still have somewhere to go.
class BufferPool {
public:
    static constexpr std::size_t kMaxFreePerSize = 8;
    static constexpr std::size_t kMaxFreeBytes = 268435456;  // 256 MiB

    // Exactly `size` bytes; releasing the last reference gives them back.
    std::shared_ptr<std::uint8_t> take(std::size_t size);

    std::size_t freeCount(std::size_t size) const;
    std::size_t freeBytes() const;
    // Frees every buffer waiting to be reused (the inputs that used them went).
    void releaseFree();

private:
    struct Return;
    void giveBack(std::uint8_t* buffer, std::size_t size);

    mutable std::mutex mutex_;
    std::unordered_map<std::size_t, std::vector<std::uint8_t*>> free_;
    std::size_t freeTotal_ = 0;
};

}  // namespace kvn
