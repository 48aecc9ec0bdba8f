// The QR Code input: its level names, caches, logo loading, picture
// geometry, functions, titles and the status it reports.
#include "fake_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "sources/generated/picture_cache.h"
#include "sources/generated/qr_code.h"
#include "support/later_answers.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn::gen {
namespace {

using nlohmann::json;

// Renders onto a fully transparent canvas, so in the result alpha alone tells what was painted and
// two parameter sets can be compared image against image.
QImage painted(const json& params, int width = 1920, int height = 1080, std::string* error = nullptr)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill the comparisons and alpha checks
    // would read leftovers.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawQrCode(painter, width, height, params, error);
    painter.end();
    return picture;
}

// The painted box: the first and last opaque columns on the middle row.
std::pair<int, int> opaqueSpan(const QImage& picture, int row)
{
    // Both ends stay -1 when the row has no opaque pixel. Half-transparent edge pixels are not
    // counted, since alpha must be exactly 255.
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        if (qAlpha(picture.pixel(x, row)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST(QrCodeParams, LevelNames)
{
    // Only an upper-case letter selects a level; the empty text, "q" and "x" all fall back to 1,
    // which is M.
    const std::pair<const char*, int> cases[] = {
        {"", 1}, {"L (7%)", 0}, {"M (15%)", 1}, {"Q (25%)", 2}, {"Q", 2}, {"H (30%)", 3}, {"q", 1}, {"x", 1}};
    for (const auto& [text, level] : cases)
        EXPECT_EQ(eccLevel(text), level) << text;
}

TEST(QrCodeParams, TheCacheKeepsSixtyFiveKeysAndEmptiesOnTheSixtySixth)
{
    // Distinct keys until the wholesale emptying leaves one entry.
    int filled = 0;
    // The cache is shared by the whole process, so its fill at this point depends on what ran
    // before. Adding new keys until one entry is left gives a known start, and the bound of 100
    // ends the loop if the emptying never comes.
    do
        qrEncodeCached("fill " + std::to_string(filled++), 0, nullptr);
    while (qrCacheSize() != 1 && filled < 100);
    ASSERT_EQ(qrCacheSize(), 1u);
    // One entry is left from the loop above, and 64 more make 65.
    for (int i = 0; i < 64; ++i)
        qrEncodeCached("key " + std::to_string(i), i % 4, nullptr);
    EXPECT_EQ(qrCacheSize(), 65u);
    // Level 0 matches the first key of the loop, where 0 % 4 is 0, so text and level both hit.
    qrEncodeCached("key 0", 0, nullptr);  // a hit changes nothing
    EXPECT_EQ(qrCacheSize(), 65u);
    // The full cache is emptied first and the new entry then stored, hence 1 and not 0.
    qrEncodeCached("the sixty-sixth", 1, nullptr);
    EXPECT_EQ(qrCacheSize(), 1u);
    std::string error;
    // Level 0 holds at most 2953 bytes, so 3000 fail even there. Failure shows as a symbol of size
    // 0 with the reason in the error text.
    EXPECT_EQ(qrEncodeCached(std::string(3000, 'a'), 0, &error).size, 0);
    EXPECT_EQ(error, "Text is too long for a QR code (3000 bytes)");
    // The same string still holds the earlier message; a successful call has to clear it.
    EXPECT_GT(qrEncodeCached("fine", 0, &error).size, 0);
    EXPECT_EQ(error, "");
}

TEST(QrCodeParams, LogosMissingBrokenHugeAndReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(loadCachedPicture(QString()).isNull());
    EXPECT_TRUE(loadCachedPicture(dir.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(loadCachedPicture(dir.path()).isNull());  // a folder
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        // The inner block closes the file, which flushes its bytes before the loader opens it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A real PNG signature followed by junk gets past a check of the first bytes and fails
        // only in decoding.
        file.write("\x89PNG\r\n\x1a\nnot really");
    }
    EXPECT_TRUE(loadCachedPicture(broken).isNull());

    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QImage big(8000, 8000, QImage::Format_Grayscale8);
        big.fill(90);
        ASSERT_TRUE(big.save(huge));
    }
    // The longer side is limited to 1024 and the proportions are kept: 8000 x 8000 becomes 1024 x
    // 1024, and the banner below becomes 1024 x 256.
    EXPECT_EQ(loadCachedPicture(huge).size(), QSize(1024, 1024));
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QImage banner(4000, 1000, QImage::Format_RGB32);
    banner.fill(Qt::red);
    ASSERT_TRUE(banner.save(wide));
    EXPECT_EQ(loadCachedPicture(wide).size(), QSize(1024, 256));

    // A new file at the same path (a new modification time) is read again.
    QImage blue(64, 64, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(wide));
    QFile(wide).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    // Pictures under the limit are not enlarged, and 1024 x 256 here would mean the cache had
    // served the old banner.
    EXPECT_EQ(loadCachedPicture(wide).size(), QSize(64, 64));

    // A logo that loads switches the picture to level H; a missing one does not.
    const json withLogo{{"text", "Hello"}, {"ecc", "L (7%)"}, {"logo", wide.toStdString()}};
    EXPECT_NE(painted(withLogo), painted(json{{"text", "Hello"}, {"ecc", "L (7%)"}}));
    const json missingLogo{{"text", "Hello"}, {"ecc", "L (7%)"}, {"logo", dir.filePath("none.png").toStdString()}};
    // Equality of the whole picture shows that the missing logo leaves no trace, neither a gap in
    // the modules nor a changed level.
    EXPECT_EQ(painted(missingLogo), painted(json{{"text", "Hello"}, {"ecc", "L (7%)"}}));
}

TEST(QrCodePicture, BoxSizesQuietZonesAndFailures)
{
    // Version 1 at 1920: w = 29, C = 20, a 580-pixel box centred.
    const json v1{{"text", "Hi"}};
    // 21 modules and a quiet zone of 4 on both sides make 29; 600 / 29 rounds down to 20 pixels a
    // module, so the box is 580 wide and starts at (1920 - 580) / 2 = 670.
    EXPECT_EQ(opaqueSpan(painted(v1), 540), std::make_pair(670, 1249));
    // The 600 shrinks with the picture to 400 at width 1280; 400 / 29 rounds down to 13, and 13 x
    // 29 = 377.
    EXPECT_EQ(opaqueSpan(painted(v1, 1280, 720), 360).second - opaqueSpan(painted(v1, 1280, 720), 360).first + 1, 377);
    // So small that size x u is below w: one pixel a module.
    EXPECT_EQ(opaqueSpan(painted(v1, 80, 60), 30).second - opaqueSpan(painted(v1, 80, 60), 30).first + 1, 29);
    // Quiet zones outside 0..16 are clamped: -3 none (the finder starts at the box's edge), 20 sixteen.
    const QImage none = painted(json{{"text", "Hi"}, {"quiet", -3}});
    const auto [left, right] = opaqueSpan(none, 540);
    // Without a quiet zone 21 modules share the 600 pixels: 600 / 21 rounds down to 28, giving
    // 588.
    EXPECT_EQ(right - left + 1, 21 * 28);
    // Five pixels in from the box's top left corner is still inside the first 28-pixel module,
    // which is a dark finder module; any quiet zone would make it light.
    EXPECT_EQ(none.pixel(left + 5, 540 - 21 * 28 / 2 + 5), qRgb(0, 0, 0));
    const auto wideQuiet = opaqueSpan(painted(json{{"text", "Hi"}, {"quiet", 20}}), 540);
    // 21 + 2 x 16 = 53 modules at 11 pixels each, 583 in all.
    EXPECT_EQ(wideQuiet.second - wideQuiet.first + 1, 53 * (600 / 53));

    // Too long: the dark red band with the message, and the message out.
    std::string error;
    const QImage failed = painted(json{{"text", std::string(3000, 'a')}}, 1920, 1080, &error);
    EXPECT_EQ(error, "Text is too long for a QR code (3000 bytes)");
    EXPECT_EQ(failed.pixel(400, 460), qRgb(0x8B, 0, 0));
    // Empty: nothing drawn, the error untouched.
    std::string untouched = "kept";
    // The string is filled beforehand so that clearing it would be noticed as well as writing to
    // it.
    const QImage empty = painted(json{{"text", ""}}, 320, 180, &untouched);
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(opaqueSpan(empty, 90).first, -1);
}

TEST(QrCodePicture, ShapesCaptionsAndTransparency)
{
    // Only the exact "Square" and "Dots" select those styles.
    const json dotsLower{{"text", "Hi"}, {"shape", "dots"}};
    const json rounded{{"text", "Hi"}, {"shape", "Rounded"}};
    // An unknown style draws exactly like "Rounded", so a misspelt name goes unreported.
    EXPECT_EQ(painted(dotsLower), painted(rounded));
    EXPECT_NE(painted(json{{"text", "Hi"}, {"shape", "Dots"}}), painted(rounded));
    // A caption makes the plate taller.
    const QImage captioned = painted(json{{"text", "Hi"}, {"caption", "Scan to vote"}});
    int bottom = 0;
    // Column 700 lies inside the box, which spans 670 to 1249, so the last opaque row found is the
    // bottom of the plate.
    for (int y = 0; y < 1080; ++y)
        if (qAlpha(captioned.pixel(700, y)) == 255)
            bottom = y;
    // The plain box is 580 high and centred on row 540, so it ends by row 830; anything lower is
    // the room added for the caption.
    EXPECT_GT(bottom, 540 + 290);
    // Transparent: only the modules are opaque.
    const QImage clear = painted(json{{"text", "Hi"}, {"transparent", true}});
    // x = 680 is 10 pixels into the box, well within the 80 pixels of quiet zone (4 modules of
    // 20).
    EXPECT_EQ(qAlpha(clear.pixel(680, 540)), 0);  // quiet zone
}

TEST(QrCodeInput, TitlesKeepWholeCharacters)
{
    // Up to 28 bytes are shown whole; a longer text is cut to at most 26 bytes plus two dots. The
    // scheme is removed only in lower case, and a text that is nothing but a scheme gets the plain
    // title.
    const std::pair<std::string, std::string> cases[] = {
        {"Hello", "QR Hello"},
        {"https://", "QR Code"},
        {"HTTPS://x", "QR HTTPS://x"},
        {"http://kavren.example", "QR kavren.example"},
        {std::string(28, 'a'), "QR " + std::string(28, 'a')},
        {std::string(29, 'a'), "QR " + std::string(26, 'a') + ".."},
        // The 26th byte falls inside "ü": the cut keeps the character out.
        {std::string(25, 'a') + "üüü", "QR " + std::string(25, 'a') + ".."},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(qrInputTitle(json{{"text", text}}), title) << text;
}

TEST(QrCodeInput, InformationLineAndAddInputCheck)
{
    EXPECT_EQ(qrInformation(json{{"text", ""}}), QStringLiteral("No text"));
    // The line reports the level reached, not the one asked for: five bytes leave room to rise
    // from M to H. The mask is chosen by the encoder, so it is taken from the same cached symbol
    // instead of being written out.
    EXPECT_EQ(qrInformation(json{{"text", "Hello"}}),
              QStringLiteral("Version 1 (21 x 21 modules), level H, mask %1, Byte mode, 5 bytes")
                  .arg(qrEncodeCached("Hello", 1, nullptr).mask));
    // A named logo decides the line's level, even when the file is missing.
    const std::string fitsAtMOnly(2000, 'a');
    // 2000 bytes fit at M, which holds 2331, but not at H, which holds 1273, so the failure shows
    // that H was used.
    EXPECT_EQ(qrInformation(json{{"text", fitsAtMOnly}, {"logo", "/nonexistent/logo.png"}}),
              QStringLiteral("Text is too long for a QR code (2000 bytes)"));
    QString error;
    EXPECT_FALSE(acceptQrInput(json{{"text", ""}}, error));
    EXPECT_EQ(error, QStringLiteral("Please enter the text or URL to encode."));
    EXPECT_FALSE(acceptQrInput(json{{"text", std::string(3000, 'a')}}, error));
    EXPECT_EQ(error, QStringLiteral("Text is too long for a QR code (3000 bytes)"));
    EXPECT_TRUE(acceptQrInput(json{{"text", "ok"}}, error));
}

class QrFunctions : public ::testing::Test {
protected:
    // Returns the function's answer, which is empty on success, or the message of an ApiError.
    // Building the call and running it share the try block, so an error from either step comes
    // back as text that a test can compare.
    std::string call(const std::string& function, const std::string& input, const std::string& value)
    {
        try {
            const FunctionCall made = makeFunctionCall(function, input, value);
            // A picture is written beside the GUI thread: its answer is waited for.
            return test::answerOf([&] { EXPECT_TRUE(test::callFunction(qrFunctions(host), made)); });
        } catch (const ApiError& error) {
            return error.what();
        }
    }
    // Reads from the store on every call, so it shows the latest patch. The key must exist,
    // because the lookup result is dereferenced unchecked.
    json params(const std::string& key) { return paramsOf(*host.store().inputByKey(key)); }

    test::FakeHost host;
};

TEST_F(QrFunctions, SetTextCaptionAndLevel)
{
    const std::string qr = host.addInput("QRCode");
    const std::string clock = host.addInput("Clock");
    // The value is trimmed, matched by its first letter in either case and stored as the full
    // label. That matters because reading the level back accepts only upper case: a stored "h"
    // would count as M.
    EXPECT_EQ(call("QRCodeSetLevel", qr, " h "), "");
    EXPECT_EQ(params(qr)["ecc"], "H (30%)");
    EXPECT_EQ(call("QRCodeSetLevel", qr, "quality"), "");
    EXPECT_EQ(params(qr)["ecc"], "Q (25%)");
    EXPECT_EQ(call("QRCodeSetLevel", qr, "x"), "Unknown level: x (L, M, Q or H)");
    // The two blanks in the message surround the empty value.
    EXPECT_EQ(call("QRCodeSetLevel", qr, ""), "Unknown level:  (L, M, Q or H)");
    EXPECT_EQ(call("QRCodeSetText", qr, "Grüße"), "");
    EXPECT_EQ(params(qr)["text"], "Grüße");
    EXPECT_EQ(call("QRCodeSetText", qr, std::string(2954, 'a')), "Text is too long for a QR code (2954 bytes)");
    // A rejected text must leave the previous one in place, so the length is checked before the
    // patch.
    EXPECT_EQ(params(qr)["text"], "Grüße");
    // Clearing the text is allowed here, although adding an input with an empty text is refused.
    EXPECT_EQ(call("QRCodeSetText", qr, ""), "");
    EXPECT_EQ(params(qr)["text"], "");
    EXPECT_EQ(call("QRCodeSetCaption", qr, "Scan me"), "");
    EXPECT_EQ(params(qr)["caption"], "Scan me");
    EXPECT_EQ(call("QRCodeSetText", clock, "x"), "Input is not a QR Code");
    EXPECT_EQ(call("QRCodeSetText", "nope", "x"), "Input not found");
    // A name this group does not know returns false instead of throwing, unlike a wrong input or
    // value.
    EXPECT_FALSE(test::callFunction(qrFunctions(host), makeFunctionCall("QRCodeSomething", qr, "")));
}

TEST_F(QrFunctions, RenderSavesOrSaysWhy)
{
    QTemporaryDir dir;
    const std::string qr = host.addInput("QRCode", nullptr);
    const std::string path = dir.filePath(QStringLiteral("qr.png")).toStdString();
    EXPECT_EQ(call("__QRRender", qr, path), "");
    // The call above has waited for the answer, so the file is complete when it is read.
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.size(), QSize(1920, 1080));
    EXPECT_EQ(call("__QRRender", "", path), "Input not found");
    // Missing parent folders are not created; the save fails and the message names the path.
    EXPECT_EQ(call("__QRRender", qr, dir.filePath(QStringLiteral("no/such/folder/qr.png")).toStdString()),
              "Cannot save the QR picture to " + dir.filePath(QStringLiteral("no/such/folder/qr.png")).toStdString());
    EXPECT_EQ(call("__QRRender", qr, ""), "Cannot save the QR picture to an empty path");
}

TEST(QrSourceTest, ReportsEachChangeOfErrorOnce)
{
    InputState input;
    input.key = "qr";
    input.type = "QRCode";
    QrSource source(input, nullptr);
    std::vector<SourceInfo> reports;
    source.onInfo = [&](const SourceInfo& info) { reports.push_back(info); };
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    // One picture is reused, so it is cleared before each drawing. Rendering returns true even
    // when the text does not fit; the failure is reported through onInfo.
    const auto draw = [&](const json& params) {
        picture.fill(Qt::transparent);
        EXPECT_TRUE(source.render(picture, params, 0, 0, true));
    };
    const std::string fitsAtM(2000, 'a');
    draw(json{{"text", "ok"}});
    // A first drawing that succeeds is no change of error, so nothing is reported.
    EXPECT_TRUE(reports.empty());
    draw(json{{"text", fitsAtM}, {"ecc", "H (30%)"}});
    draw(json{{"text", fitsAtM}, {"ecc", "H (30%)"}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "Text is too long for a QR code (2000 bytes)");
    // 2000 bytes fit at M, so the error goes away and one clearing report follows. The next
    // drawing succeeds too and adds none, which leaves two reports in all.
    draw(json{{"text", fitsAtM}, {"ecc", "M (15%)"}});
    draw(json{{"text", fitsAtM}, {"ecc", "q"}});  // a hand-edited level reads as M
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].clearError);
    EXPECT_FALSE(source.isAnimated(json::object()));
}

// Pictures for a person to look at (not compared): the three module styles
// with a logo and a caption, in review/ of the test's folder.
TEST(QrCodeReview, WritesTheModuleStyles)
{
    const QString folder = QDir::current().filePath(QStringLiteral("review"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString logo = folder + QStringLiteral("/qr_logo.png");
    QImage mark(200, 120, QImage::Format_ARGB32);
    mark.fill(QColor(0x00, 0xA8, 0xFF));
    ASSERT_TRUE(mark.save(logo));
    // Iterates over the list the program offers, so a style added there gets its picture without a
    // change here.
    for (const QString& shape : qrModuleStyles()) {
        const json params{{"text", "https://kavren.example/vote?id=42"}, {"shape", shape.toStdString()},
                          {"caption", "Scan to vote"}, {"logo", logo.toStdString()}, {"radius", 20}};
        EXPECT_TRUE(painted(params, 1280, 720).save(folder + QStringLiteral("/qr_%1.png").arg(shape)));
    }
}

}  // namespace
}  // namespace kvn::gen
