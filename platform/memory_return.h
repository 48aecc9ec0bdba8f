#pragma once
// The allocator of a program whose large buffers (pictures, textures,
// decoder pools) come and go with its inputs: they are mapped on their own
// and unmapped when freed, and the free memory of every thread's arena is
// handed back on request, so memory returns once inputs go.

namespace kvn {

// First thing at start, before other threads run. Errors are ignored.
void tuneAllocator();
// Any thread but the GUI thread (it walks every arena): the allocator's
// free pages go back to the system.
void returnFreeMemory();

}  // namespace kvn
