#pragma once
// Hand-made device and mode records for the tests of names and lists.
#include "devices/decklink/device_info.h"

namespace kvn::decklink::test {

inline ModeInfo modeOf(const char* name, int width, int height, double fps, bool interlaced = false)
{
    ModeInfo m;
    m.name = QString::fromUtf8(name);
    m.width = width;
    m.height = height;
    m.fps = fps;
    m.interlaced = interlaced;
    return m;
}

}  // namespace kvn::decklink::test
