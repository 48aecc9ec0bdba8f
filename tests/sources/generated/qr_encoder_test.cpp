// The QR encoder judged from outside: every symbol is saved as a PNG and
// decoded by Debian's zbarimg, and the standard's worked example is compared
// module for module with the symbol Debian's qrencode makes of it.
#include "sources/generated/qr_encoder.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace kvn::gen {
namespace {

// The defaults ask for level M, a mask chosen by the encoder (-1), raising the level where there
// is room, all 40 versions, an ECI header for UTF-8 and no fixed mode. The arguments are
// positional, so a test that changes a late one has to repeat those before it.
QrOptions opts(int level = 1, int mask = -1, bool boost = true, int minVersion = 1, int maxVersion = 40,
               bool eci = true, std::string mode = {})
{
    QrOptions options;
    options.level = level;
    options.mask = mask;
    options.boostLevel = boost;
    options.minVersion = minVersion;
    options.maxVersion = maxVersion;
    options.utf8Eci = eci;
    options.mode = std::move(mode);
    return options;
}

// The symbol with a four-module quiet zone, `scale` pixels a module.
QImage symbolPicture(const QrSymbol& symbol, int scale = 4)
{
    // Four quiet modules on each side add 8: a 21-module symbol gives (21 + 8) x 4 = 116 pixels.
    // Decoders need this light border to find the symbol.
    const int side = (symbol.size + 8) * scale;
    QImage picture(side, side, QImage::Format_Grayscale8);
    // Everything starts light, so only dark modules are drawn and the quiet zone needs no code of
    // its own.
    picture.fill(255);
    for (int row = 0; row < symbol.size; ++row)
        for (int column = 0; column < symbol.size; ++column)
            if (symbol.dark(column, row))
                for (int y = 0; y < scale; ++y)
                    for (int x = 0; x < scale; ++x)
                        picture.setPixel((column + 4) * scale + x, (row + 4) * scale + y, qRgb(0, 0, 0));
    return picture;
}

class QrDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, so a machine without the decoder reports
        // skipped tests and not failures.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    // What zbarimg reads in the symbol; empty when it finds none.
    std::string decode(const QrSymbol& symbol)
    {
        // The counter gives each symbol its own file, so a picture that failed to save cannot be
        // mistaken for an earlier one.
        const QString path = dir_.filePath(QStringLiteral("symbol%1.png").arg(++count_));
        EXPECT_TRUE(symbolPicture(symbol).save(path));
        QProcess zbar;
        // --raw prints the data without the symbol type in front, and -q drops the statistics, so
        // the output can be compared with the text directly.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), path});
        // The output is complete only after the process ends; the limit of 60 seconds keeps a
        // hanging decoder from blocking the run.
        zbar.waitForFinished(60000);
        std::string out = zbar.readAllStandardOutput().toStdString();
        // The decoder ends its output with a line break. Only one is removed, so a line break
        // belonging to the text would survive.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

// The timing row and column alternate from dark, and the dark module holds.
void expectFixedModules(const QrSymbol& symbol)
{
    // Finder patterns and their separators take the first and last 8 modules, so the timing line
    // runs from 8 to size - 9. Alignment patterns that cross it in larger versions are centred on
    // even positions and keep the same alternation.
    for (int i = 8; i < symbol.size - 8; ++i) {
        EXPECT_EQ(symbol.dark(i, 6), i % 2 == 0) << "timing row at " << i;
        EXPECT_EQ(symbol.dark(6, i), i % 2 == 0) << "timing column at " << i;
    }
    EXPECT_TRUE(symbol.dark(8, symbol.size - 8));
}

std::string repeated(const std::string& unit, std::size_t length)
{
    // The text is built past the length and then cut, so it may end inside a unit: 2953 from
    // "abcdefgh" is 369 units and one "a". The unit must not be empty, or the loop would not end,
    // and should be ASCII so that no character is split.
    std::string text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

TEST_F(QrDecode, ModesLevelsAndVersionsDecode)
{
    struct Case {
        std::string text;
        int level;
        int minVersion;
        const char* mode;
    };
    const Case cases[] = {
        {"0123456789012345", 0, 1, "Numeric"},
        {"HELLO WORLD $%*+-./:", 1, 1, "Alphanumeric"},
        {"https://kavren.example/vote?id=42", 2, 1, "Byte"},
        {"Grüße aus Köln – 東京", 3, 1, "Byte (UTF-8 ECI)"},
        {"12345", 1, 2, "Numeric"},
        {"Seven", 0, 7, "Byte"},
        {"TEN", 3, 10, "Alphanumeric"},
        {repeated("kavren ", 100), 1, 27, "Byte"},
        {repeated("Forty ", 200), 2, 40, "Byte"},
    };
    for (const Case& c : cases) {
        for (int level = 0; level < 4; ++level) {
            // The five cases with a minimum version of 1 or 2 run at all four levels, and there
            // their own level field is not used; the other four run once, at that level.
            if (c.minVersion > 2 && level != c.level)
                continue;  // the big versions once
            std::string error;
            const QrSymbol symbol = qrEncode(c.text, opts(level, -1, true, c.minVersion), &error);
            // Stops on failure, since an empty symbol would make the checks below meaningless.
            ASSERT_GT(symbol.size, 0) << error;
            EXPECT_EQ(symbol.mode, c.mode);
            // A minimum above 1 is larger than these texts need, so the version must be exactly
            // that one. With a minimum of 1 it depends on text and level and is left open.
            if (c.minVersion > 1) {
                EXPECT_EQ(symbol.version, c.minVersion);
            }
            EXPECT_EQ(symbol.size, symbol.version * 4 + 17);
            // The encoder may raise the level when the version has room, but must not go below the
            // one requested.
            EXPECT_GE(symbol.level, level);
            expectFixedModules(symbol);
            EXPECT_EQ(decode(symbol), c.text) << c.mode << " at level " << level << ", version " << symbol.version;
        }
    }
}

TEST_F(QrDecode, EveryForcedMaskDecodes)
{
    for (int mask = 0; mask < 8; ++mask) {
        // Version 7 is the first to carry version information, so those modules are tested under
        // each mask as well.
        const QrSymbol symbol = qrEncode("Mask test 12345", opts(1, mask, true, 7), nullptr);
        EXPECT_EQ(symbol.mask, mask);
        // The timing lines must look the same under all eight masks, which holds only if masking
        // leaves them out.
        expectFixedModules(symbol);
        EXPECT_EQ(decode(symbol), "Mask test 12345") << "mask " << mask;
    }
    // Out of range chooses by penalty.
    EXPECT_GE(qrEncode("x", opts(1, 8), nullptr).mask, 0);
}

TEST_F(QrDecode, TheLargestTextsOfVersionFortyDecodeAndOneMoreFails)
{
    struct Case {
        std::string unit;
        std::size_t length;
        int level;
    };
    // These lengths are the exact capacities of version 40 for the mode and level, so one
    // character fewer or more in the encoder's tables would show.
    const Case cases[] = {
        {"abcdefgh", 2953, 0}, {"abcdefgh", 2331, 1}, {"abcdefgh", 1663, 2}, {"abcdefgh", 1273, 3},
        {"0123456789", 7089, 0}, {"ABCXYZ $%*+-./:", 4296, 0},
    };
    for (const Case& c : cases) {
        const std::string text = repeated(c.unit, c.length);
        const QrOptions options = opts(c.level);
        const QrSymbol symbol = qrEncode(text, options, nullptr);
        ASSERT_EQ(symbol.version, 40) << c.length;
        EXPECT_EQ(decode(symbol), text) << c.length << " at level " << c.level;
        std::string error;
        // The added character is from the same unit and keeps the mode, so the failure comes from
        // the length alone. It is one byte long, hence length + 1 in the message.
        EXPECT_EQ(qrEncode(text + c.unit.substr(0, 1), options, &error).size, 0);
        EXPECT_EQ(error, "Text is too long for a QR code (" + std::to_string(c.length + 1) + " bytes)");
    }
    // The ECI segment costs one byte of the largest text.
    const std::string wide = "ä" + repeated("a", 2950);  // 2952 bytes
    // Version 40 at level L has 23648 data bits. The byte segment's header takes 20 and the ECI
    // header 12, which leaves 23616, exactly 2952 bytes.
    const QrSymbol eci = qrEncode(wide, opts(0), nullptr);
    ASSERT_EQ(eci.version, 40);
    EXPECT_EQ(eci.mode, "Byte (UTF-8 ECI)");
    EXPECT_EQ(decode(eci), wide);
    // 2953 bytes fit as plain ASCII but not here, because of the ECI header.
    EXPECT_EQ(qrEncode(wide + "a", opts(0), nullptr).size, 0);
}

TEST(QrEncoder, TheStandardsWorkedExampleModuleForModule)
{
    // "01234567" as a 1-M symbol with mask 2, as Debian's qrencode draws it.
    const char* expected[21] = {
        "111111100101101111111", "100000100111101000001", "101110101000001011101", "101110101100001011101",
        "101110101011101011101", "100000101000101000001", "111111101010101111111", "000000001001100000000",
        "101111100100101111100", "000101011010100101100", "001000110101010011111", "000010000100000111100",
        "000111111001010010000", "000000001011111001100", "111111100110101100000", "100000101011111000101",
        "101110101000100101100", "101110101100100100000", "101110101011010010100", "100000100000000110110",
        "111111101111010010100",
    };
    // Mask and level are both pinned: eight digits are short enough that boosting would lift the
    // level above M and change the symbol.
    const QrSymbol symbol = qrEncode("01234567", opts(1, 2, false), nullptr);
    // Must stop here on a mismatch, because the loops below index exactly 21 rows and columns.
    ASSERT_EQ(symbol.size, 21);
    EXPECT_EQ(symbol.level, 1);
    EXPECT_EQ(symbol.mode, "Numeric");
    for (int row = 0; row < 21; ++row) {
        std::string got;
        for (int column = 0; column < 21; ++column)
            got += symbol.dark(column, row) ? '1' : '0';
        EXPECT_EQ(got, expected[row]) << "row " << row;
    }
}

TEST(QrEncoder, ModeVersionAndLevelChoices)
{
    struct Case {
        std::string text;
        QrOptions options;
        int version;
        int level;
        const char* mode;
    };
    // With 17 bytes, 1-M holds only 14, so version 2 is taken, and the spare room there lifts the
    // level to Q but not H. With 14 bytes at L, the level rises to M, which holds exactly 14. A
    // requested Numeric mode that cannot hold "12A" falls back to Byte, not Alphanumeric. Without
    // ECI, "Köln" reports plain Byte.
    const Case cases[] = {
        {"", opts(), 1, 3, "Byte"},
        {"Hello", opts(1), 1, 3, "Byte"},
        {std::string(17, 'a'), opts(1), 2, 2, "Byte"},
        {std::string(14, 'a'), opts(0), 1, 1, "Byte"},
        {"short", opts(1, -1, true, 10), 10, 3, "Byte"},
        {"12A", opts(1, -1, true, 1, 40, true, "Numeric"), 1, 3, "Byte"},
        {"HELLO", opts(1, -1, true, 1, 40, true, "Byte"), 1, 3, "Byte"},
        {"Köln", opts(1, -1, true, 1, 40, false), 1, 3, "Byte"},
    };
    for (const Case& c : cases) {
        const QrSymbol symbol = qrEncode(c.text, c.options, nullptr);
        EXPECT_EQ(symbol.version, c.version) << c.text;
        EXPECT_EQ(symbol.level, c.level) << c.text;
        EXPECT_EQ(symbol.mode, c.mode) << c.text;
        // Modules are stored one entry per cell, quiet zone excluded.
        EXPECT_EQ(symbol.modules.size(), std::size_t(symbol.size * symbol.size));
    }
    std::string error;
    // The limit of version 5 makes 200 bytes fail, though version 40 would take them with ease.
    // The failed symbol is empty and its mask is -1, so callers can test size for 0.
    const QrSymbol failed = qrEncode(std::string(200, 'a'), opts(1, -1, true, 1, 5), &error);
    EXPECT_EQ(failed.size, 0);
    EXPECT_EQ(failed.mask, -1);
    EXPECT_TRUE(failed.modules.empty());
    EXPECT_EQ(error, "Text is too long for a QR code (200 bytes)");
    std::string untouched = "kept";
    // Success does not touch the error string, so a caller that reuses one has to clear it or look
    // at the size. The cached variant differs: it empties the string on success.
    qrEncode("fits", QrOptions{}, &untouched);
    EXPECT_EQ(untouched, "kept");
}

}  // namespace
}  // namespace kvn::gen
