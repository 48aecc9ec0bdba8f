// A program that leaks on purpose, for the sanitizer build's leak check:
//   direct     a block nothing points to
//   cycle      two blocks that point at each other (indirect leaks only)
//   generated  the same cycle, allocated by code written at run time, as
//              the GL driver's shader code leaves it behind
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>

namespace {

struct Node {
    std::shared_ptr<Node> next;
};

using Allocate = void* (*)(size_t);

// x86-64: push rbp; movabs rax, malloc; xor ebp, ebp; call rax; pop rbp;
// ret. Like JIT code it lies in no module and keeps no frame pointer, so
// the leak report's stack ends at it.
Allocate generatedAllocator()
{
    unsigned char code[] = {0x55, 0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0x31, 0xED, 0xFF, 0xD0, 0x5D, 0xC3};
    void* (*target)(size_t) = &std::malloc;
    std::memcpy(code + 3, &target, sizeof target);
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return nullptr;
    std::memcpy(page, code, sizeof code);
    if (mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0)
        return nullptr;
    return reinterpret_cast<Allocate>(page);
}

// Leaks are made on a thread that has ended before the check runs, so that
// no stale stack slot still points at them.
__attribute__((noinline)) void leakDirect()
{
    int* block = new int[16];
    asm volatile("" : : "r"(block) : "memory");  // the allocation must happen
}

__attribute__((noinline)) void leakCycle()
{
    auto a = std::make_shared<Node>();
    auto b = std::make_shared<Node>();
    a->next = b;
    b->next = a;
}

__attribute__((noinline)) bool leakGenerated()
{
    const Allocate allocate = generatedAllocator();
    if (!allocate)
        return false;
    void** a = static_cast<void**>(allocate(56));
    void** b = static_cast<void**>(allocate(56));
    *a = b;
    *b = a;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    bool made = false;
    std::thread([&] {
        if (mode == "direct")
            made = (leakDirect(), true);
        else if (mode == "cycle")
            made = (leakCycle(), true);
        else if (mode == "generated")
            made = leakGenerated();
    }).join();
    if (!made) {
        std::fprintf(stderr, "usage: leak_fixture direct|cycle|generated\n");
        return 2;
    }
    return 0;
}
