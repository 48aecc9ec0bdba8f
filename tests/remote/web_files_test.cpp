// Files the web server sends from disk never come from outside their folder.
#include "remote/web_files.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

// ASSERT_TRUE leaves only this function, not its caller: after a failed open SetUp goes on with
// the next file, and the test counts as failed.
void writeFile(const QString& path, const QByteArray& data)
{
    // The parent may not exist yet, as for js/app.js; mkpath makes the missing levels and accepts
    // existing ones.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// root is the folder served. base, the folder around it, holds a settings.json that no request may
// reach.
class WebFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root + "/index.html", "index");
        writeFile(root + "/controller.html", "controller");
        writeFile(root + "/tally.html", "tally");
        writeFile(root + "/js/app.js", "js");
        writeFile(base + "/settings.json", "secret");
        // The link's own path lies inside root but its target does not, so a check of the path
        // text alone would let it through.
        QFile::link(base + "/settings.json", root + "/leak.json");
        writeFile(live + "/index.m3u8", "#EXTM3U");
        writeFile(live + "/seg1.ts", "ts");
    }

    QString base = test::freshFolder(QStringLiteral("web-base"));
    // Built from base, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    QString root = base + QStringLiteral("/web");
    QString live = test::freshFolder(QStringLiteral("livelan"));
};

// Pages are found without their extension and despite capitals: /Controller is answered from
// controller.html.
TEST_F(WebFiles, PagesAndFilesOfTheFolder)
{
    const struct {
        const char* path;
        const char* body;
        const char* type;
    } cases[] = {
        {"/", "index", "text/html; charset=utf-8"},
        {"/controller", "controller", "text/html; charset=utf-8"},
        {"/Controller", "controller", "text/html; charset=utf-8"},
        {"/Tally", "tally", "text/html; charset=utf-8"},
        {"/js/app.js", "js", "text/javascript; charset=utf-8"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = staticFile(root, c.path);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.body, c.body) << c.path;
        EXPECT_EQ(reply.contentType, c.type) << c.path;
    }
    EXPECT_EQ(staticFile(root, "/missing.html"), (HttpReply{.status = 404, .contentType = "text/plain; charset=utf-8", .body = "Not found"}));
    EXPECT_EQ(staticFile(root, "/js").status, 404);  // a folder is no file
}

// The path with a NUL is built with its length, 16, because a plain C string would end at
// index.html and be an ordinary request. /js/.. cleans to the folder itself, which is refused too.
// The accepted paths pass through css and a/b, which do not exist, so ".." is resolved in the text
// and not on disk.
TEST_F(WebFiles, PathsLeavingTheFolderAreForbidden)
{
    // The server hands over paths already percent-decoded: "%2e%2e" arrives as "..".
    for (const std::string& path : std::vector<std::string>{"/../settings.json", "/js/../../settings.json", "/..", "/js/..",
                                   std::string("/index.html\0.png", 16), "/..\\settings.json", "/leak.json"}) {
        EXPECT_EQ(staticFile(root, path), (HttpReply{.status = 403, .contentType = "text/plain; charset=utf-8", .body = "Forbidden"})) << path;
    }
    EXPECT_EQ(staticFile({}, "/index.html").status, 403);  // no folder serves nothing
    // A ".." that stays inside the folder is judged by the cleaned path.
    for (const char* path : {"/css/../index.html", "/js/./../index.html", "/a/b/../../index.html"})
        EXPECT_EQ(staticFile(root, path).status, 200) << path;
}

TEST_F(WebFiles, LiveLanNamesAreFilteredToPlainFileNames)
{
    const HttpReply playlist = liveLanFile(live, "index.m3u8");
    EXPECT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.body, "#EXTM3U");
    EXPECT_EQ(playlist.contentType, "application/vnd.apple.mpegurl");
    EXPECT_EQ(liveLanFile(live, "seg~1.ts").body, "ts");  // looked up as seg1.ts
    EXPECT_EQ(liveLanFile(live, "seg~1.ts").contentType, "video/mp2t");
    // The 404 has an empty body here, unlike the "Not found" of staticFile.
    for (const char* name : {"../x", "", "//", "missing.ts"})
        EXPECT_EQ(liveLanFile(live, name), (HttpReply{.status = 404, .contentType = "text/plain; charset=utf-8", .body = ""})) << name;
    // Without a folder the answer is 404, where staticFile gives 403.
    EXPECT_EQ(liveLanFile({}, "index.m3u8").status, 404);
}

TEST(ContentTypes, ByTheLastExtension)
{
    // Case is ignored, as .HTM shows. An unknown extension and a missing one both get the general
    // binary type.
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/a.HTM", "text/html; charset=utf-8"}, {"/a.min.js", "text/javascript; charset=utf-8"},
        {"/x.woff2", "font/woff2"},              {"/x.m4s", "video/iso.segment"},
        {"/x.webmanifest", "application/manifest+json"}, {"/x.map", "application/json"},
        {"/x.exe", "application/octet-stream"},  {"/README", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace kvn::net
