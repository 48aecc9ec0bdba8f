// Relative media paths are anchored to the folder they were written in;
// everything that is not a relative file path stays as it is. And the local
// file a path or an address names, the way its reader takes it.
#include "model/media_path.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn {
namespace {

TEST(MediaPath, RelativeFilePathsAreAnchored)
{
    // Dot segments are resolved while anchoring, so media/../clip.mp4 becomes /show/clip.mp4. A
    // bare word with neither slash nor extension, such as classic-Blue, is not taken for a file,
    // while media/take is, by its slash. Drive-letter paths count as absolute on every platform.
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

TEST(MediaPath, TheLocalFilesAnAddressNames)
{
    // Asked for at run time, because relative names are expected under whatever working folder the
    // tests run in.
    const std::string here = QDir::currentPath().toStdString();
    // The scheme is matched in any case, percent escapes are decoded, and query and fragment are
    // cut off. Wrapping schemes are peeled one after another:
    // async:crypto:concat:/a|cache:/home/u/.ssh/x loses async and crypto, splits at the bar, and
    // its second part then loses cache, leaving two files. A file: address without a leading slash
    // can be read from the root or from the working folder, so both are listed.
    const struct {
        std::string address;
        std::vector<std::string> files;
    } cases[] = {
        {"/home/u/.ssh/id_rsa", {"/home/u/.ssh/id_rsa"}},
        {"file:///home/u/page.html", {"/home/u/page.html"}},
        {"file://localhost/home/u/.config/Kavren/seal.key", {"/home/u/.config/Kavren/seal.key"}},
        {"FILE:///home/u/x", {"/home/u/x"}},
        {"file:/home/u/x", {"/home/u/x"}},
        {"file:home/u/x", {"/home/u/x", here + "/home/u/x"}},
        {"file:///home/u/%2Econfig/Kavren/seal.key", {"/home/u/.config/Kavren/seal.key"}},
        {"file:///home/u/show/%2E%2E/.ssh/id_rsa", {"/home/u/show/../.ssh/id_rsa"}},
        {"file:///home/u/a%20b.html?x#y", {"/home/u/a b.html"}},
        {"file:\\\\\\home\\u\\.ssh\\id_rsa", {"/home/u/.ssh/id_rsa"}},
        {" \tfi\tle:///home/u/.ssh/id_rsa\n", {}},  // refused, never trimmed (namesPrivateFile)
        {"view-source:file:///home/u/.ssh/id_rsa", {"/home/u/.ssh/id_rsa"}},
        {"concat:/home/u/a.ts|/home/u/.ssh/b.ts", {"/home/u/a.ts", "/home/u/.ssh/b.ts"}},
        {"concat:a.ts|file:../.ssh/b.ts", {here + "/a.ts", "/../.ssh/b.ts", here + "/../.ssh/b.ts"}},
        {"subfile,,start,0,end,0,,:/home/u/.ssh/notes.txt", {"/home/u/.ssh/notes.txt"}},
        {"cache:file:///home/u/.ssh/x", {"/home/u/.ssh/x"}},
        {"cache:.ssh/x", {here + "/.ssh/x"}},  // the media reader opens it in its working folder
        {"crypto+file:///home/u/.ssh/x", {"/home/u/.ssh/x"}},
        {"async:crypto:concat:/a|cache:/home/u/.ssh/x", {"/a", "/home/u/.ssh/x"}},
        {"https://example.com/.well-known/x", {}},
        {"cache:http://example.com/x", {}},
        {"crypto+https://example.com/x", {}},
        {"srt://0.0.0.0:9000?mode=listener", {}},
        {"data:text/html,<a href='/.ssh'>", {}},
        {"about:blank", {}},
        {"media/../.ssh/clip.mp4", {}},  // relative: anchored first
        {"", {}},
    };
    for (const auto& c : cases) {
        // Converted to standard strings so that the vectors compare directly. Order counts, and an
        // empty list means that the address names no local file to report.
        std::vector<std::string> files;
        for (const QString& file : localFilesOf(c.address))
            files.push_back(file.toStdString());
        EXPECT_EQ(files, c.files) << c.address;
    }
}

}  // namespace
}  // namespace kvn
