#include "sources/recycled_allocator.h"

#include <mutex>
#include <new>

namespace kvn::blocks {
namespace {

// Only a handful of block sizes ever come here (one per shared-pointer
// control block type), so a short table of intrusive free lists is enough.
constexpr int kSizes = 8;
constexpr int kMaxFreePerSize = 1024;

struct FreeList {
    std::size_t bytes = 0;
    void* head = nullptr;
    int count = 0;
};

struct Cache {
    std::mutex mutex;
    FreeList lists[kSizes];

    FreeList* find(std::size_t bytes)
    {
        for (FreeList& list : lists) {
            if (list.bytes == bytes)
                return &list;
            if (list.bytes == 0) {
                list.bytes = bytes;
                return &list;
            }
        }
        return nullptr;
    }
};

// Never destroyed: blocks released during exit still find it.
Cache& cache()
{
    static Cache* instance = new Cache;
    return *instance;
}

}  // namespace

void* take(std::size_t bytes)
{
    if (bytes >= sizeof(void*)) {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        if (FreeList* list = c.find(bytes); list && list->head) {
            void* block = list->head;
            list->head = *static_cast<void**>(block);
            --list->count;
            return block;
        }
    }
    return ::operator new(bytes);
}

void give(void* block, std::size_t bytes)
{
    if (bytes >= sizeof(void*)) {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        if (FreeList* list = c.find(bytes); list && list->count < kMaxFreePerSize) {
            *static_cast<void**>(block) = list->head;
            list->head = block;
            ++list->count;
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace kvn::blocks
