#pragma once
// The allocator of a program whose large buffers (pictures, textures,
// decoder pools) come and go with its inputs, and whose GUI thread runs the
// frame clock beside threads of every priority. The program allocates with
// mimalloc: each thread from a heap of its own, a block freed by another
// thread handed back without a lock, so that no thread waits on a lock
// another holds while it waits for a processor (the glibc allocator's
// arenas are shared and locked: a reader parsing a large file ten nice
// levels down held up the GUI thread's every allocation for hundreds of
// milliseconds on a busy machine). Freed memory goes back to the system at
// once, so memory returns once inputs go. Programs without it (tests,
// benchmarks, sanitized builds) keep the C library's allocator, tuned for
// the same return: large buffers mapped on their own, the free memory of
// every arena handed back on request.

namespace kvn {

// First thing at start, before other threads run. Errors are ignored.
void tuneAllocator();
// Any thread but the GUI thread (the C library's walks every arena): the
// allocator's free pages go back to the system.
void returnFreeMemory();

}  // namespace kvn
