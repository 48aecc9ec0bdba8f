// A library that looks like a camera library but lacks scSendFrame.
extern "C" __attribute__((visibility("default"))) void* scCreateCamera(int, int, float) { return nullptr; }
extern "C" __attribute__((visibility("default"))) void scDeleteCamera(void*) {}
