#pragma once
// The tests' hold on the stand-in CUDA driver (fake_cuda/) that the test
// program finds on its library path: its context, failure switches and
// counts, and device memory (host memory it handed out).
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvn::test {

class FakeCuda {
public:
    // Loaded once; the test fails when the library is not on the path.
    static FakeCuda& get();

    void* context() const { return context_; }
    // That entry point succeeds `after` more times, then fails; -1 mends it.
    void fail(const char* entryPoint, int after = 0) const { fail_(entryPoint, after); }
    void mendAll() const;
    long calls(const char* entryPoint) const { return calls_(entryPoint); }
    // "allocations", "resources" or "mapped".
    long live(const char* what) const { return live_(what); }
    // 2D copies from one memory type (1 host, 2 device, 3 array) to another.
    long copies(int source, int destination) const { return copies_(source, destination); }

    // Device memory of rows x pitch bytes (the driver chooses the pitch).
    std::uint64_t allocate(std::size_t widthBytes, std::size_t rows, std::size_t& pitch) const;
    void release(std::uint64_t pointer) const;
    // Device memory is host memory here.
    static std::uint8_t* bytes(std::uint64_t pointer) { return reinterpret_cast<std::uint8_t*>(std::uintptr_t(pointer)); }

private:
    FakeCuda();
    void* context_ = nullptr;
    void (*fail_)(const char*, int) = nullptr;
    long (*calls_)(const char*) = nullptr;
    long (*live_)(const char*) = nullptr;
    long (*copies_)(int, int) = nullptr;
    int (*push_)(void*) = nullptr;
    int (*pop_)(void**) = nullptr;
    int (*alloc_)(unsigned long long*, std::size_t*, std::size_t, std::size_t, unsigned) = nullptr;
    int (*free_)(unsigned long long) = nullptr;
};

}  // namespace kvn::test
