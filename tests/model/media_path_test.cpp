// Relative media paths are anchored to the folder they were written in;
// everything that is not a relative file path stays as it is.
#include "model/media_path.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(MediaPath, RelativeFilePathsAreAnchored)
{
    const struct {
        const char* path;
        const char* anchored;
    } cases[] = {
        {"clip.mp4", "/show/clip.mp4"},
        {"media/../clip.mp4", "/show/clip.mp4"},
        {"./a/b.png", "/show/a/b.png"},
        {"/abs/clip.mp4", "/abs/clip.mp4"},
        {"", ""},
        {"http://host/clip.mp4", "http://host/clip.mp4"},
        {"rtsp://cam/1", "rtsp://cam/1"},
        {"C:\\Videos\\clip.mp4", "C:\\Videos\\clip.mp4"},
        {"D:/clip.mp4", "D:/clip.mp4"},
        {"classic-Blue", "classic-Blue"},
        {"media/take", "/show/media/take"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchoredMediaPath(c.path, "/show"), c.anchored) << c.path;
}

}  // namespace
}  // namespace kvn
