// Started by the CUDA interop tests with a chosen library path: answers how
// the interface behaves with whatever "libcuda.so.1" the loader finds, one
// "name value" line each, without GL (no operation reaches a texture when
// the binding failed).
#include "render/gl/cuda_gl.h"

#include <cstdio>
#include <vector>

int main()
{
    using namespace kvn::cudagl;
    int context = 0;
    std::printf("available %d\n", available() ? 1 : 0);
    std::printf("registerTexture %d\n", registerTexture(&context, 1, true) != nullptr ? 1 : 0);
    std::printf("copyToTexture %d\n", copyToTexture(&context, &context, 1, 64, 64, 1) ? 1 : 0);
    Surface surface;
    surface.width = 6;
    surface.height = 5;
    surface.context = &context;
    surface.lumaResource = surface.chromaResource = &context;
    std::printf("allocate %d\n", surface.allocate() ? 1 : 0);
    std::printf("fillFromTextures %d\n", surface.fillFromTextures() ? 1 : 0);
    surface.valid = true;  // as if filled: the copies still refuse
    surface.buffer = 1;
    std::printf("copyTo %d\n", surface.copyTo(1, 64, 2, 64) ? 1 : 0);
    std::vector<std::uint8_t> pixels;
    std::printf("download %d\n", surface.download(pixels) ? 1 : 0);
    std::printf("downloadSize %zu\n", pixels.size());
    surface.buffer = 0;
    unregisterTexture(&context, &context);
    return 0;
}
