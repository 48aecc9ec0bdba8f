#pragma once
// Memory returns once inputs go: a while after the last input was removed
// (their decoders, pools and textures are gone by then), the picture
// buffers waiting to be reused are freed and the allocator gives its free
// memory back to the system, on the release thread.

namespace kvn {

// GUI thread: an input's source and pictures were let go.
void returnPictureMemorySoon();

}  // namespace kvn
