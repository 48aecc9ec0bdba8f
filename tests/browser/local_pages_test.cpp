// Pages from files: the folder they are held to and what of it they read,
// the address a page host loads them by and who may name which, and what a
// page from the network may request.
#include "model/folders.h"
#include "model/program_trust.h"
#include "platform/seal.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/local_page_scheme.h"
#include "sources/browser/own_servers.h"
#include "sources/browser/page_requests.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kvn {

namespace {

// The file is closed and flushed when the function returns, so the bytes can be read by then.
QString written(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// What the folder gives for `relative`: its bytes, or "refused: <why>".
QString readBy(const LocalFolder& folder, const QString& relative)
{
    QString why;
    // A negative descriptor means refusal, with the reason left in `why`.
    const int fd = folder.openFile(relative, &why);
    if (fd < 0)
        return QStringLiteral("refused: ") + why;
    QFile file;
    // Hands the descriptor over to the QFile, which closes it when it goes; without the flag each
    // read would leave one open.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(LocalFolder, GivesItsOwnFilesAndNothingPastThem)
{
    const QString root = test::freshFolder("local-folder");
    written(root + "/show/page.html", "page");
    written(root + "/show/css/a.css", "style");
    written(root + "/show/.hidden/x.js", "hidden");
    written(root + "/secret.txt", "secret");
    written(root + "/elsewhere/b.css", "elsewhere");
    // Three links, each with its own trap: one to a file outside, one to a folder outside, and one
    // to a neighbour inside the folder. The last shows that being a link is enough for refusal,
    // wherever it leads.
    ASSERT_TRUE(QFile::link(root + "/secret.txt", root + "/show/key.txt"));
    ASSERT_TRUE(QFile::link(root + "/elsewhere", root + "/show/assets"));
    ASSERT_TRUE(QFile::link("page.html", root + "/show/same.html")) << "a link inside is refused too";
    QDir().mkpath(root + "/show/shared");
    // Set by chmod because mkpath is subject to the umask, which commonly takes away write access
    // for others. The file put inside is ordinary; only its folder's mode makes it refused.
    ASSERT_EQ(chmod(QFile::encodeName(root + "/show/shared").constData(), 0777), 0);
    written(root + "/show/shared/c.css", "shared");
    // A plain open of a pipe for reading waits until someone writes, and nobody does here. The
    // refusal must therefore come without such a wait, or the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/show/pipe").constData(), 0600), 0);
    QString why;
    const std::shared_ptr<const LocalFolder> folder = LocalFolder::open(root + "/show", &why);
    ASSERT_TRUE(folder) << why.toStdString();
    EXPECT_EQ(folder->path(), QFileInfo(root + "/show").canonicalFilePath());

    // Leading and doubled slashes are skipped, so three spellings reach a file normally. A `..` is
    // refused as a step and not by where it ends up, and a link in the middle of a path gets
    // another reason than one at its end.
    const struct {
        const char* relative;
        const char* gives;  // the bytes, or the start of the refusal
    } cases[] = {
        {"page.html", "page"},
        {"/css/a.css", "style"},
        {"css//a.css", "style"},
        {"key.txt", "refused: it is a link"},
        {"assets/b.css", "refused: a link or a file stands where a folder is named"},
        {"same.html", "refused: it is a link"},
        {"../secret.txt", "refused: \"..\" is hidden or leads out of the folder"},
        {"css/../../secret.txt", "refused: \"..\" is hidden or leads out of the folder"},
        {".hidden/x.js", "refused: \".hidden\" is hidden or leads out of the folder"},
        {"shared/c.css", "refused: another account may write the folder \"shared\""},
        {"pipe", "refused: it is not a file"},
        {"css", "refused: it is not a file"},
        {"none.png", "refused: No such file or directory"},
        {"", "refused: no file is named"},
    };
    // Only the start is compared, so a reason may say more than the table does.
    for (const auto& c : cases)
        EXPECT_TRUE(readBy(*folder, QString::fromUtf8(c.relative)).startsWith(QString::fromUtf8(c.gives)))
            << c.relative << ": " << readBy(*folder, QString::fromUtf8(c.relative)).toStdString();

    written(root + "/show/.page.html", "hidden page");
    EXPECT_TRUE(readBy(*folder, ".page.html").startsWith("refused: ")) << "a page's own document as any file";

    // Held since it was judged: the folder moved away and a link to the
    // secret put in its place change nothing.
    ASSERT_TRUE(QDir().rename(root + "/show", root + "/moved"));
    // The old name now leads to the parent, where secret.txt does exist. If the folder looked
    // files up by path it would now find the secret and lose the page; holding the opened
    // directory, it does the reverse.
    ASSERT_TRUE(QFile::link(root, root + "/show"));
    EXPECT_EQ(readBy(*folder, "page.html"), "page");
    EXPECT_TRUE(readBy(*folder, "secret.txt").startsWith("refused: No such file"));
}

TEST(LocalFolder, GivesNothingOfTheProgramsOwnFolder)
{
    // A page beside the seal key reads nothing there, itself included.
    const QString config = QFileInfo(sealKeyPath()).absolutePath();
    written(config + "/app.ini", "page");
    written(config + "/notes.txt", "notes");
    QString why;
    const std::shared_ptr<const LocalFolder> folder = LocalFolder::open(config, &why);
    // The folder itself opens; the refusal falls on each file in it.
    ASSERT_TRUE(folder) << why.toStdString();
    EXPECT_EQ(readBy(*folder, "notes.txt"), "refused: it lies in a private folder");
    EXPECT_EQ(readBy(*folder, "app.ini"), "refused: it lies in a private folder");

    // A page's folder that holds the data folder reads nothing in it.
    const QString around = test::freshFolder("around-the-data");
    // From here on the data folder lies inside the page's folder, so files of both kinds can be
    // asked for through one LocalFolder.
    setDataFolderOverride(around + "/data");
    written(around + "/data/settings.json", "settings");
    written(around + "/page.html", "page");
    const std::shared_ptr<const LocalFolder> outer = LocalFolder::open(around, &why);
    ASSERT_TRUE(outer) << why.toStdString();
    EXPECT_EQ(readBy(*outer, "page.html"), "page");
    EXPECT_EQ(readBy(*outer, "data/settings.json"), "refused: it lies in a private folder");
    // Extra slashes must not get past the test for private folders.
    EXPECT_EQ(readBy(*outer, "/data//settings.json"), "refused: it lies in a private folder");
    // The override would otherwise carry over into later tests of the same process.
    setDataFolderOverride({});
}

TEST(LocalFolder, RefusesAFolderThatIsALinkOrThatOthersWrite)
{
    const QString root = test::freshFolder("local-folder-refused");
    QDir().mkpath(root + "/show");
    ASSERT_TRUE(QFile::link(root + "/show", root + "/linked"));
    QDir().mkpath(root + "/open");
    // World-writable with the sticky bit, like a shared temporary folder. The bit keeps others
    // from deleting files but not from adding them, so the folder is refused all the same.
    ASSERT_EQ(chmod(QFile::encodeName(root + "/open").constData(), 01777), 0);
    QString why;
    EXPECT_FALSE(LocalFolder::open(root + "/linked", &why));
    EXPECT_EQ(why, "it is a link");
    EXPECT_FALSE(LocalFolder::open(root + "/open", &why));
    EXPECT_EQ(why, "another account may write the folder");
    EXPECT_FALSE(LocalFolder::open(root + "/none", &why));
    // No link anywhere on the path: the folder is named by its real path.
    QDir().mkpath(root + "/real/site");
    // Here the link stands above the folder and `site` itself is a real one, which gives a
    // different reason from a folder that is itself a link.
    ASSERT_TRUE(QFile::link(root + "/real", root + "/L"));
    EXPECT_FALSE(LocalFolder::open(root + "/L/site", &why));
    EXPECT_EQ(why, "a link stands on its path");
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/fifo").constData(), 0600), 0);
    EXPECT_FALSE(LocalFolder::open(root + "/fifo", &why));
    EXPECT_EQ(why, "a link or a file stands where a folder is named");
    // The same two folders open under their real names, so it was the link in the path that caused
    // the refusals above.
    EXPECT_TRUE(LocalFolder::open(root + "/real/site", &why));
    EXPECT_TRUE(LocalFolder::open(root + "/show", &why));
    EXPECT_NE(LocalFolder::open(root + "/show", &why)->host(), LocalFolder::open(root, &why)->host())
        << "each folder its own host, so its own origin";
}

TEST(LocalPageScheme, MapsAFileAddressOntoItsFolder)
{
    const QString root = test::freshFolder("local-page-scheme");
    written(root + "/show/page one.html");
    QString why;
    // Taken from a separate opening, so the table also requires that a folder get the same host
    // each time it is opened.
    const QString host = LocalFolder::open(root + "/show", &why)->host();
    // The folder becomes the host and only the file name stays in the path, with query and
    // fragment kept. `%2E%2E` is decoded and resolved before the folder is chosen: other/../show
    // is show, though `other` does not exist.
    const struct {
        QString address;
        QString url;  // empty: refused
    } cases[] = {
        {"file://" + root + "/show/page one.html", "kvn-page://" + host + "/page%20one.html"},
        {"file://localhost" + root + "/show/page%20one.html?team=a&b=1#top",
         "kvn-page://" + host + "/page%20one.html?team=a&b=1#top"},
        {"file://" + root + "/other/%2E%2E/show/page one.html", "kvn-page://" + host + "/page%20one.html"},
        {"view-source:file://" + root + "/show/page one.html", ""},
        {"file://" + root + "/none/page.html", ""},
    };
    for (const auto& c : cases) {
        const LocalPage page = openLocalPage(c.address, Caller{});
        // Fully encoded because the expected text has %20, which the default form would show as a
        // space. A refused page has an empty address and so compares equal to the empty entry.
        EXPECT_EQ(page.url.toString(QUrl::FullyEncoded), c.url) << c.address.toStdString();
        // Exactly one of the two is set: a page with its folder or a refusal with its reason.
        EXPECT_EQ(page.folder == nullptr, c.url.isEmpty()) << c.address.toStdString();
        EXPECT_EQ(page.refusal.isEmpty(), !c.url.isEmpty()) << c.address.toStdString();
    }
}

TEST(LocalPageScheme, ACallerFromElsewhereReachesNoHiddenFolder)
{
    const QString root = test::freshFolder("local-page-callers");
    written(root + "/.secret/site/page.html");
    written(root + "/site/page.html");
    // A default Caller stands for the user at this computer; this one came in over TCP, from
    // another address.
    const Caller tcp{CallOrigin::Tcp, "10.77.0.2"};
    const QString hidden = "file://" + root + "/.secret/site/page.html";
    // The hidden folder lies above the page's folder, so no path inside the folder would reveal
    // it. It is the caller that decides whether it may be opened.
    EXPECT_TRUE(openLocalPage(hidden, Caller{}).folder) << "the operator's own page may lie there";
    EXPECT_EQ(openLocalPage(hidden, tcp).refusal.toStdString(),
              "Forbidden: " + hidden.toStdString() +
                  " lies in a hidden or private folder, which Kavren opens only for its own user on this computer, "
                  "not from TCP");
    // The same caller gets a page from an ordinary folder, so the refusal above is about the place
    // and not about TCP as such.
    EXPECT_TRUE(openLocalPage("file://" + root + "/site/page.html", tcp).folder) << "an ordinary folder";
}

TEST(LocalPageScheme, WhichAddressesShowAPageFromAFile)
{
    for (const char* local : {"file:///tmp/a.html", "FILE:///tmp/a.html", " file:a.html", "view-source:file:///etc/x",
                              "\nfile:///tmp/a.html", "\xC2\xA0" "file:///tmp/a.html", "https://a.example/\v",
                              "/tmp/a.html"})
        EXPECT_TRUE(isLocalPageAddress(local)) << local;
    // Two leading slashes name a host, while a single one starts a file path and counts as local
    // above.
    for (const char* remote : {"https://example.com/file:", "example.com", "//example.com/a.html", "about:blank", ""})
        EXPECT_FALSE(isLocalPageAddress(remote)) << remote;
}

TEST(PageRequests, APageFromTheNetworkReachesAllButFilesAndTheOwnServers)
{
    // The ports the program itself listens on, as far as this check is concerned. A request is
    // refused when its host is this computer and its port is in the list; either one alone is
    // allowed.
    const std::vector<int> own{8088, 8099};
    // The refused hosts are different spellings of this computer: other loopback addresses,
    // localhost in capitals, with a final dot or with a name in front, IPv6 loopback, a mapped
    // IPv4 address and the all-zero address. A file or kvn-page address is refused whatever the
    // ports are.
    const struct {
        const char* request;
        bool allowed;
    } cases[] = {
        {"https://cdn.example.net/a.js", true},
        {"ws://example.com/feed", true},
        {"http://127.0.0.1:3000/", true},                       // not a port of the program's
        {"http://10.77.0.2:8088/api", true},                    // another computer's
        {"http://127.0.0.1:8088/api?Function=SavePreset", false},
        {"http://127.9.9.9:8088/api", false},
        {"http://localhost:8088/api", false},
        {"http://LOCALHOST.:8088/api", false},
        {"http://x.localhost:8099/", false},
        {"http://[::1]:8088/", false},
        {"http://[::ffff:127.0.0.1]:8088/", false},
        {"http://0.0.0.0:8099/", false},
        {"ws://127.0.0.1:8099/", false},
        {"file:///etc/passwd", false},
        {"kvn-page://aa11/page.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remotePageMayRequest(QUrl(c.request), own), c.allowed) << c.request;
    // With no port in the address the scheme decides, 80 for http and 443 for https, so an own
    // server on a default port is still recognised.
    EXPECT_FALSE(remotePageMayRequest(QUrl("http://127.0.0.1/"), {80})) << "a port left to its default";
    EXPECT_FALSE(remotePageMayRequest(QUrl("https://localhost/"), {443}));
}

}  // namespace kvn
