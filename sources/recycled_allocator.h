#pragma once
// Keeps the small fixed-size blocks behind shared pointers (frame records and
// the reference counts of pooled buffers) for reuse, so that a steady stream
// of pictures makes no heap allocation after warm-up.
#include <cstddef>

namespace kvn {

namespace blocks {
void* take(std::size_t bytes);
void give(void* block, std::size_t bytes);
}  // namespace blocks

template <class T> struct RecycledAllocator {
    using value_type = T;
    RecycledAllocator() = default;
    template <class U> RecycledAllocator(const RecycledAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(blocks::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { blocks::give(p, n * sizeof(T)); }

    template <class U> bool operator==(const RecycledAllocator<U>&) const { return true; }
};

}  // namespace kvn
