#pragma once
// Memory returns once inputs go: when their sources have ended and the
// render thread has let go of their pictures and textures, the picture
// buffers waiting to be reused are freed and the allocator gives its free
// memory back to the system, on the release thread.

namespace kvn {

// Any thread, once the inputs' sources were handed to their ends and the
// render thread let go of their pictures: the return comes when those ends
// have finished. Of several asked for in a row only the newest returns.
void returnPictureMemory();

}  // namespace kvn
