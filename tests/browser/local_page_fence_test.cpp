// What a Browser page from a file may load: its own folder and below, no
// hidden folder, nothing a link leads to outside, nothing off the computer;
// pages from the network as before, but no file.
#include "model/program_trust.h"
#include "platform/seal.h"
#include "sources/browser/local_page_fence.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

namespace {

// Creates an empty file along with its folders and returns the path, so the call can stand inside
// a table of cases. A failed open is recorded but does not stop the test.
QString touched(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

}  // namespace

TEST(LocalPageFence, APageFromAFileKeepsToItsFolder)
{
    const QString root = test::freshFolder("page-fence");
    const QUrl page = QUrl::fromLocalFile(touched(root + "/show/page.html"));
    const QString secret = touched(root + "/.config/Kavren/seal.key");
    // The hidden file has to exist, since a missing file is refused as well and would hide the
    // reason under test.
    touched(root + "/show/.hidden/x.js");
    // The link itself lies inside the page's folder and only its target is outside, so a
    // comparison of names alone would let it through.
    ASSERT_TRUE(QFile::link(secret, root + "/show/key.txt"));
    // Only builds the address and creates nothing, which is what leaves none.png absent.
    const auto file = [&](const QString& relative) { return QUrl::fromLocalFile(root + relative); };

    // The files named through `touched` are made while this table is built, before the first case
    // is judged. Being a file is not enough to be allowed: it must exist, lie in the page's folder
    // or below, and be reached without a link out or a hidden folder.
    const struct {
        const char* what;
        QUrl request;
        bool allowed;
    } cases[] = {
        {"a picture beside it", QUrl::fromLocalFile(touched(root + "/show/logo.png")), true},
        {"a script below it", QUrl::fromLocalFile(touched(root + "/show/js/a.js")), true},
        {"a data address", QUrl("data:text/plain,x"), true},
        {"a blob", QUrl("blob:null/8c9e1b"), true},
        {"a file above it", file("/.config/Kavren/seal.key"), false},
        {"through ..", file("/show/../.config/Kavren/seal.key"), false},
        {"a link out of the folder", file("/show/key.txt"), false},
        {"a hidden folder", file("/show/.hidden/x.js"), false},
        {"a file that is not there", file("/show/none.png"), false},
        {"another computer", QUrl("http://127.0.0.1:9/post"), false},
        {"over TLS", QUrl("https://example.com/"), false},
        {"a WebSocket", QUrl("ws://127.0.0.1:9/"), false},
        {"a host's file", QUrl("file://server/share/x.png"), false},
        {"a sibling folder", QUrl::fromLocalFile(touched(root + "/notes/notes.txt")), false},
        {"its parent folder", file("/"), false},
        {"the page itself", page, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localPageAllows(page, c.request), c.allowed) << c.what;

    const QUrl hidden = QUrl::fromLocalFile(touched(root + "/show/.page.html"));
    EXPECT_FALSE(localPageAllows(hidden, hidden)) << "a page's own document is judged as any file of its folder";
    // The prefix is looked through to the page behind it, so the source view gets that page's
    // folder and the same limits.
    const QUrl shown("view-source:" + page.toString());
    EXPECT_TRUE(localPageAllows(shown, page)) << "the source of a page shows the page";
    EXPECT_FALSE(localPageAllows(shown, QUrl("http://127.0.0.1:9/")));
    EXPECT_FALSE(localPageAllows(shown, file("/notes/notes.txt")));

    // A page in the program's own folder reads nothing there, itself included.
    const QString config = QFileInfo(sealKeyPath()).absolutePath();
    // Without the rule for private folders both requests below would pass, as the files exist and
    // lie in the page's own folder.
    const QUrl settingsPage = QUrl::fromLocalFile(touched(config + "/app.ini"));
    EXPECT_FALSE(localPageAllows(settingsPage, QUrl::fromLocalFile(touched(config + "/notes.txt")))) << "a file beside it";
    EXPECT_FALSE(localPageAllows(settingsPage, settingsPage)) << "its own document";

    const QUrl remote("https://example.com/page");
    EXPECT_TRUE(localPageAllows(remote, QUrl("https://cdn.example.net/a.js"))) << "a page from the network as before";
    EXPECT_TRUE(localPageAllows(remote, QUrl("ws://example.com/feed")));
    EXPECT_FALSE(localPageAllows(remote, page)) << "but no file";
    // An empty page address is not taken for a local page and is refused files like a remote one.
    EXPECT_FALSE(localPageAllows(QUrl(), page)) << "nor before the program loaded anything";
}

TEST(LocalPageFence, WhichAddressesShowAPageFromAFile)
{
    // Upper case, leading white space or control characters and a view-source prefix do not hide a
    // file address. The last entry shows that a control character at the end makes even an https
    // address count as local.
    for (const char* local : {"file:///tmp/a.html", "FILE:///tmp/a.html", " file:a.html", "view-source:file:///etc/x",
                              "\nfile:///tmp/a.html", "\xC2\xA0" "file:///tmp/a.html", "https://a.example/\v"})
        EXPECT_TRUE(isLocalPageAddress(local)) << local;
    // `file:` later in the address does not count.
    for (const char* remote : {"https://example.com/file:", "example.com", "/tmp/a.html", "about:blank", ""})
        EXPECT_FALSE(isLocalPageAddress(remote)) << remote;
}

}  // namespace kvn
