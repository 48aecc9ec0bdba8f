// A sender of another process for the camera library's tests: loads a
// camera library, creates its camera (64 x 32 at 30 fps), says "feeding" on
// standard output and publishes until it is killed.
//   vcam_feeder <library>
#include <cstdio>
#include <dlfcn.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 3;
    auto create = reinterpret_cast<void* (*)(int, int, float)>(dlsym(library, "scCreateCamera"));
    auto send = reinterpret_cast<void (*)(void*, const void*)>(dlsym(library, "scSendFrame"));
    void* camera = create ? create(64, 32, 30) : nullptr;
    if (!camera || !send)
        return 4;
    std::printf("feeding\n");
    std::fflush(stdout);
    const std::vector<unsigned char> picture(64 * 32 * 3, 0x40);
    for (;;)
        send(camera, picture.data());
}
