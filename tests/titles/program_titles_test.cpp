// Kavren as a user runs it: title inputs from a built-in template, a title
// file and a GT package, driven over the HTTP API and judged by the decoded
// pixels of the programme snapshot.
#include "model/app_settings.h"
#include "model/json.h"
#include "model/settings_file.h"
#include "platform/zip_archive.h"
#include "support/free_port.h"
#include "support/own_ports.h"
#include "support/serve_events.h"
#include "support/test_env.h"
#include "title_test_tools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

constexpr int kWaitMs = 30000;

// Starts the program afresh for each test, with its own data folder and port. A test sends
// functions with run(), finds the inputs they made with lastInput(), and judges the result by
// settledSnapshot() for pixels and xml() for texts.
class ProgramTitles : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings settings;
        // The port must be settled before the settings are sealed, as the program reads it from
        // the file and the client below uses the same value.
        ownPorts(settings.web);
        settings.display.frameRate = "PAL 25p";  // half the default: fewer frames drawn while it waits, none counted
        const std::optional<Json> sealed = sealedSettingsDocument(settings);
        ASSERT_TRUE(sealed);
        ASSERT_TRUE(writeFile(data + QStringLiteral("/settings.json"), QByteArray::fromStdString(dumpJson(*sealed, 2))));
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), {QStringLiteral("--user-data"), data});
        ASSERT_TRUE(kavren.waitForStarted(kWaitMs));
        // The log line tells that the API is listening, which a successful start of the process
        // alone does not.
        ASSERT_TRUE(serveUntil([&] { return log().contains("TCP API: "); })) << log().constData();
        http = std::make_unique<httplib::Client>("127.0.0.1", settings.web.port);
        http->set_read_timeout(20);
    }
    void TearDown() override
    {
        // Also reached when SetUp failed before the start, so there may be nothing to kill.
        if (kavren.state() != QProcess::NotRunning) {
            kavren.kill();
            kavren.waitForFinished(5000);
        }
    }

    QByteArray log() const
    {
        QFile f(data + QStringLiteral("/logs/kavren.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs a function, its parameters ((name, value) pairs) in a form body.
    void run(const std::string& function, std::vector<std::pair<std::string, std::string>> params = {})
    {
        // The values are encoded but the names go in as they are, so a parameter name has to be
        // plain text.
        std::string form = "Function=" + function;
        for (const auto& [name, value] : params)
            form += "&" + name + "=" + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
        const auto reply = http->Post("/api/", form, "application/x-www-form-urlencoded");
        // This ASSERT leaves run() alone, not the test that called it: the failure is recorded and
        // the next steps still run.
        ASSERT_TRUE(reply) << function;
        EXPECT_EQ(reply->status, 200) << function << ": " << reply->body;
    }

    std::string xml()
    {
        const auto reply = http->Get("/api");
        return reply ? reply->body : std::string();
    }

    // The number of the last input of this XML type.
    std::string lastInput(const char* type)
    {
        // Relies on key, number and type standing in this order in the XML.
        const QRegularExpression input(QStringLiteral("<input key=\"[^\"]*\" number=\"(\\d+)\" type=\"%1\"").arg(type));
        QString number;
        // Each match overwrites the one before, so the last in the document wins, which is the
        // newest when inputs are appended. Without a match the result is empty.
        for (auto it = input.globalMatch(QString::fromStdString(xml())); it.hasNext();)
            number = it.next().captured(1);
        return number.toStdString();
    }

    // The programme's snapshot as JPEG bytes; empty when it is refused.
    std::string snapshotJpeg()
    {
        const auto reply = http->Get("/snapshot.jpg?w=1920");
        return reply && reply->status == 200 ? reply->body : std::string();
    }

    static QImage decoded(const std::string& jpeg)
    {
        // Bytes that are no JPEG give a null image, which callers can tell by its size.
        return QImage::fromData(QByteArray::fromStdString(jpeg), "jpeg").convertToFormat(QImage::Format_RGB32);
    }

    QImage snapshot(int settleMs)
    {
        // A fixed wait, for the case where there is no change to look for.
        serveFor(settleMs);
        return decoded(snapshotJpeg());
    }

    // The programme once `shows` holds on two snapshots in a row that are
    // the same picture: the transition and the title's drawing are over. The
    // last one when that does not come within `ms`, for the checks to judge.
    QImage settledSnapshot(const std::function<bool(const QImage&)>& shows, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        std::string last;
        bool lastShows = false;
        for (;;) {
            // Kept as bytes, because comparing two JPEG files byte by byte is a quick and strict
            // test for a picture that stands still.
            const std::string jpeg = snapshotJpeg();
            // A refused snapshot ends the wait at once with a null image, and the caller's checks
            // fail on it.
            if (jpeg.empty())
                return {};
            const QImage image = decoded(jpeg);
            const bool nowShows = !image.isNull() && shows(image);
            // The first round cannot pass, since lastShows is still false. At least two snapshots,
            // 100 ms apart, must both satisfy the condition and be identical, so a frame in the
            // middle of a transition is not taken for the result.
            if ((nowShows && lastShows && jpeg == last) || deadline.hasExpired())
                return image;
            last = jpeg;
            lastShows = nowShows;
            serveFor(100);
        }
    }

    // This hides the helper of the same name within the class, hence the qualified call below.
    // Alpha is set to 255 on both sides so that just the colour counts, and the tolerance of 16
    // absorbs JPEG losses.
    static bool near(const QImage& image, int x, int y, const char* colour)
    {
        QColor want(colour);
        want.setAlpha(255);
        return kvn::test::near(image.pixel(x, y) | 0xFF000000u, want, 16);
    }

    // How far right the near-white pixels of the area reach.
    static int whiteReach(const QImage& image, const QRect& area)
    {
        // Stays at -1 when the area holds no near-white pixel. The result is a column of the whole
        // picture, not a distance from the area's edge.
        int right = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 215 && qGreen(p) > 215 && qBlue(p) > 215)
                    right = std::max(right, x);
            }
        return right;
    }

    QString data = freshFolder(QStringLiteral("titles-data"));
    QProcess kavren;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(ProgramTitles, ABuiltInLowerThirdOverARedProgramme)
{
    run("AddInput", {{"Value", "Colour|#FF0000"}});
    const std::string red = lastInput("Colour");
    ASSERT_FALSE(red.empty());
    // Puts the red input on the programme, so that pixels outside the title have a known colour.
    run("CutDirect", {{"Input", red}});
    run("AddInput", {{"Value", "Title|classic-Blue"}});
    // A title made from a template is listed in the XML under the type GT.
    const std::string title = lastInput("GT");
    ASSERT_FALSE(title.empty()) << xml();
    run("SetText", {{"Input", title}, {"SelectedName", "Headline.Text"}, {"Value", "KAVREN"}});
    run("OverlayInput1In", {{"Input", title}});
    // The strip where the headline is drawn, columns 170 to 1240 and rows 795 to 850. A reach
    // above 200 thus means white at least 31 columns into it.
    const QRect headline(170, 795, 1071, 56);
    // Waits for the same points that are checked afterwards. When the time runs out, the separate
    // checks tell which of them is wrong.
    const QImage shot = settledSnapshot([&](const QImage& i) {
        return i.size() == QSize(1920, 1080) && near(i, 1200, 800, "#1F4FA8") && near(i, 900, 885, "#E8E8E8") &&
               near(i, 1700, 925, "#0B2C6B") && near(i, 960, 300, "#FF0000") && whiteReach(i, headline) > 200;
    });
    // Fatal, because the checks below would otherwise read pixels of a null or smaller picture.
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_TRUE(near(shot, 1200, 800, "#1F4FA8"));
    EXPECT_TRUE(near(shot, 900, 885, "#E8E8E8"));
    EXPECT_TRUE(near(shot, 1700, 925, "#0B2C6B"));
    EXPECT_TRUE(near(shot, 960, 300, "#FF0000"));
    // Measured and not assumed, as it depends on the font; the longer text is then compared with
    // it.
    const int shortReach = whiteReach(shot, headline);
    EXPECT_GT(shortReach, 200);
    EXPECT_NE(xml().find(">KAVREN<"), std::string::npos);

    run("SetText", {{"Input", title}, {"SelectedName", "Headline.Text"}, {"Value", "KAVREN LIVE PRODUCTION"}});
    const QImage longer = settledSnapshot([&](const QImage& i) { return whiteReach(i, headline) > shortReach + 200; });
    EXPECT_GT(whiteReach(longer, headline), shortReach + 200);
    EXPECT_NE(xml().find(">KAVREN LIVE PRODUCTION<"), std::string::npos);

    // Bad input answers without harming the title.
    const auto unknown = http->Get("/api/?Function=AddInput&Value=Title%7Cno-such-template");
    // Any answer will do here. What matters is that the program still replies after an unknown
    // template.
    ASSERT_TRUE(unknown);
    // A text in the form of a format placeholder must be accepted like other text and leave the
    // panel drawn.
    run("SetText", {{"Input", title}, {"SelectedName", "Headline.Text"}, {"Value", "{0:HH"}});
    EXPECT_TRUE(near(snapshot(500), 1200, 800, "#1F4FA8"));
}

TEST_F(ProgramTitles, ATitleFileTakesTextAndReloadsAndAGtPackageDraws)
{
    const QString folder = freshFolder(QStringLiteral("title-files"));
    // The pictures lie beside the title file, since its layers name them without a folder.
    solidPng(folder + QStringLiteral("/green.png"), QColor("#00C000"), 64, 64);
    writeFile(folder + QStringLiteral("/blue.svg"),
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#2040E0"/></svg>)");
    // Writes the same file anew with another default for B and another name for the third layer,
    // which is what the reload below has to notice.
    auto titleFile = [&](const char* bDefault, const char* thirdName) {
        Json layers = Json::array();
        layers.push_back({{"type", "rect"}, {"name", "Panel"}, {"x", 100}, {"y", 600}, {"w", 900}, {"h", 300},
                          {"radius", 24}, {"fill", "#F0A000"}, {"shadow", {{"x", 20}, {"y", 20}, {"colour", "#000000"}}}});
        layers.push_back({{"type", "image"}, {"name", "Logo"}, {"src", "green.png"}, {"x", 1200}, {"y", 100}, {"w", 200}, {"h", 200}});
        layers.push_back({{"type", "image"}, {"name", "Mark"}, {"src", "blue.svg"}, {"x", 1500}, {"y", 100}, {"w", 200}, {"h", 200}});
        // A layer with a text and no type is a text layer, and its name followed by .Text is the
        // field to set.
        layers.push_back({{"name", "A"}, {"text", "alpha"}, {"x", 120}, {"y", 620}, {"w", 800}, {"h", 60}});
        layers.push_back({{"name", "B"}, {"text", bDefault}, {"x", 120}, {"y", 690}, {"w", 800}, {"h", 60}});
        layers.push_back({{"name", thirdName}, {"text", "third"}, {"x", 120}, {"y", 760}, {"w", 800}, {"h", 60}});
        layers.push_back({{"name", "D"}, {"text", "delta"}, {"x", 120}, {"y", 830}, {"w", 800}, {"h", 60}});
        // No size is given, so the positions count in units of 1920 by 1080, the size of the
        // snapshot.
        const Json doc = {{"format", "Kavren-title"}, {"name", "Show panel"}, {"layers", layers}};
        return writeFile(folder + QStringLiteral("/show.kavrtitle"), QByteArray::fromStdString(doc.dump(2)));
    };
    ASSERT_TRUE(titleFile("bravo", "C"));
    run("AddInput", {{"Value", "Colour|#808080"}});
    run("CutDirect", {{"Input", lastInput("Colour")}});
    run("AddInput", {{"Value", "Title|" + (folder + QStringLiteral("/show.kavrtitle")).toStdString()}});
    const std::string title = lastInput("GT");
    run("SetText", {{"Input", title}, {"SelectedName", "A.Text"}, {"Value", "ALPHA SET"}});
    run("OverlayInput2In", {{"Input", title}});
    // The panel covers 100 to 1000 by 600 to 900 and its shadow lies 20 further right and down.
    // The point 950, 880 is therefore on the panel and 1010, 910 on the shadow alone; the other
    // two are the middles of the pictures.
    const QImage shot = settledSnapshot([](const QImage& i) {
        return near(i, 950, 880, "#F0A000") && near(i, 1010, 910, "#000000") && near(i, 1300, 200, "#00C000") &&
               near(i, 1600, 200, "#2040E0");
    });
    EXPECT_TRUE(near(shot, 950, 880, "#F0A000"));
    EXPECT_TRUE(near(shot, 1010, 910, "#000000"));  // the shadow
    EXPECT_TRUE(near(shot, 1300, 200, "#00C000"));
    EXPECT_TRUE(near(shot, 1600, 200, "#2040E0"));
    std::string state = xml();
    EXPECT_NE(state.find(">ALPHA SET<"), std::string::npos);
    EXPECT_NE(state.find(">bravo<"), std::string::npos);

    ASSERT_TRUE(titleFile("bravo two", "E"));
    // The reset reads the file again. A text that was set by hand stays, B follows its new default
    // because nobody had set it, and the field of the renamed layer is replaced.
    run("ResetInput", {{"Input", title}});
    serveFor(300);
    state = xml();
    EXPECT_NE(state.find(">ALPHA SET<"), std::string::npos);
    EXPECT_NE(state.find(">bravo two<"), std::string::npos);
    EXPECT_NE(state.find("name=\"E.Text\""), std::string::npos);
    EXPECT_EQ(state.find("name=\"C.Text\""), std::string::npos);
    QFile::remove(folder + QStringLiteral("/show.kavrtitle"));
    // run() expects status 200, so the reset has to succeed even without the file.
    run("ResetInput", {{"Input", title}});  // a file deleted before the reset
    // Takes the panel and its pictures away, as they would cover points that are checked for the
    // package.
    run("OverlayInput2Out");

    ZipWriter zip;
    const QString package = folder + QStringLiteral("/Score.gtzip");
    ASSERT_TRUE(zip.create(package));
    // The bar spans 200 to 800 by 100 to 300. The layer shows a composition of 1920 by 1080 in an
    // area of 960 by 540, so what is inside it is halved and then moved by 960, 540.
    ASSERT_TRUE(zip.addBufferDeflated("document.xml", R"(<Composition Width="1920" Height="1080">
        <Rectangle Name="Bar" Location="200,100" Dimensions="600,200"><Rectangle.Fill Color="#FFC02020"/></Rectangle>
        <Layer Name="Corner" Location="960,540" Dimensions="960,540"><Layer.Composition><Composition Width="1920" Height="1080">
          <Image Name="Pic" Location="400,400" Dimensions="400,400"><Image.Bitmap><Bitmap Source="art\logo.png"/></Image.Bitmap></Image>
        </Composition></Layer.Composition></Layer></Composition>)"));
    // Links the name used in the document, backslash included, to the archive entry that holds the
    // bytes. That entry is called pic1 and has no extension to tell its format.
    ASSERT_TRUE(zip.addBufferDeflated("resources.xml",
                                      R"(<resources><resource filename="art\logo.png"><source guid="pic1"/></resource></resources>)"));
    QFile png(folder + QStringLiteral("/green.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    ASSERT_TRUE(zip.addBufferDeflated("pic1", png.readAll()));
    // A ZIP gets its directory at the end, so the package cannot be read before this call.
    ASSERT_TRUE(zip.finish());
    run("AddInput", {{"Value", "Title|" + package.toStdString()}});
    // The package is now the last GT input, behind the title file's. Channel 3 is free.
    run("OverlayInput3In", {{"Input", lastInput("GT")}});
    const QImage gt = settledSnapshot([](const QImage& i) {
        return near(i, 500, 200, "#C02020") && near(i, 1260, 840, "#00C000") && near(i, 1100, 700, "#808080");
    });
    EXPECT_TRUE(near(gt, 500, 200, "#C02020"));
    EXPECT_TRUE(near(gt, 1260, 840, "#00C000"));  // 960 + 400 / 2 + 200 / 2, 540 + 200 + 100
    // Inside the layer but left of and above its picture, which starts at 1160, 740: a layer
    // without a background lets the grey programme through.
    EXPECT_TRUE(near(gt, 1100, 700, "#808080"));
}

}  // namespace
}  // namespace kvn::test
