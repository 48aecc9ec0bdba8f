// Palettes, recolouring and the application sheet.
#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// The theme is state of the whole process: the palette, the colours in theme:: and the
// application's style sheet. It is set to the same values before and after each test, so neither
// the next test nor another suite inherits Blue.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setFont(QFont("Liberation Sans", 9));
        applyTheme("Charcoal8", "#FF8C00", "#006400");
    }
    void TearDown() override { applyTheme("Charcoal8", "#FF8C00", "#006400"); }
};

TEST_F(ThemeTest, PalettesAreOneTableWithCharcoal8AsTheBase)
{
    ASSERT_EQ(theme::palettes.size(), 5u);
    EXPECT_EQ(theme::palettes.at("Charcoal8"), theme::basePalette);
    // Entry 2 is the one that becomes buttonColour; the next test expects the same value from it.
    EXPECT_EQ(theme::palettes.at("Blue")[2], "#243B5C");
    EXPECT_EQ(theme::palettes.count("Nope"), 0u);
    // Recolouring swaps a base colour for the entry at the same position, #293038 for Blue's
    // #243B5C, so every palette needs as many entries as the base.
    for (const auto& [name, palette] : theme::palettes)
        EXPECT_EQ(palette.size(), 9) << name.toStdString();
    EXPECT_TRUE(isBasePalette());
}

TEST_F(ThemeTest, BadNamesAndColoursFallBackToTheDefaults)
{
    struct Case {
        const char* name;
        const char* preview;
        const char* output;
        const char* button;
        const char* previewColour;
        const char* outputColour;
    };
    // Each argument falls back by itself. "Nope" gives the base palette's button colour, while
    // "MDE" keeps its own palette though both of its colours are unusable. The expected names are
    // lower case because QColor::name() writes them so.
    const Case cases[] = {
        {"Blue", "#FF0000", "#0000FF", "#243b5c", "#ff0000", "#0000ff"},
        {"Nope", "", "reddish", "#293038", "#ff8c00", "#006400"},
        {"MDE", "reddish", "", "#2d2e31", "#ff8c00", "#006400"},
    };
    for (const Case& c : cases) {
        applyTheme(c.name, c.preview, c.output);
        EXPECT_EQ(theme::buttonColour.name(), c.button) << c.name;
        EXPECT_EQ(theme::previewColour.name(), c.previewColour) << c.name;
        EXPECT_EQ(theme::outputColour.name(), c.outputColour) << c.name;
        EXPECT_EQ(theme::previewDarkColour, theme::previewColour.darker(125)) << c.name;
    }
    applyTheme("Charcoal8", "", "");
    // darker(125) divides the brightness by 1.25: from #ff8c00, 255 becomes 204 (cc) and 140
    // becomes 112 (70).
    EXPECT_EQ(theme::previewDarkColour.name(), "#cc7000");
}

TEST_F(ThemeTest, ThemeSheetReplacesBaseColoursInAnyCase)
{
    EXPECT_EQ(themeSheet("background:#1e2328;"), "background:#1e2328;") << "base palette: unchanged";
    applyTheme("Blue", "", "");
    // The base colours are found in lower and upper case alike, and a colour outside the palette,
    // #123456, passes through.
    EXPECT_EQ(themeSheet("background:#1e2328;color:#D8DADD;border:#123456"),
              "background:#1B2B44;color:#E3EAF4;border:#123456");
    EXPECT_EQ(themeSheet(""), "");
    EXPECT_TRUE(qApp->styleSheet().contains("#243B5C"));
    EXPECT_FALSE(qApp->styleSheet().contains("#293038"));
}

TEST_F(ThemeTest, BlueThenCharcoal8RestoresEveryAuthorSheet)
{
    QWidget window;
    // Three cases side by side: a sheet with a base colour, no sheet at all, and a sheet whose
    // colour is not in the palette.
    auto* dark = new QWidget(&window);
    dark->setStyleSheet("background:#0a0f14;");
    auto* plain = new QWidget(&window);
    auto* foreign = new QLabel("x", &window);
    foreign->setStyleSheet("color:#ABCDEF;");
    window.show();

    applyTheme("Blue", "", "");
    EXPECT_EQ(dark->styleSheet(), "background:#0D1726;");
    EXPECT_TRUE(plain->styleSheet().isEmpty()) << "a widget without a sheet keeps none";
    EXPECT_EQ(foreign->styleSheet(), "color:#ABCDEF;");

    // A sheet the program sets while Blue is active is recoloured when polished.
    dark->setStyleSheet("border:1px solid #3E4854;");
    // The new sheet is recoloured while events are handled, not inside setStyleSheet(), so it can
    // be read only after this.
    QApplication::processEvents();
    EXPECT_EQ(dark->styleSheet(), "border:1px solid #36547F;");
    auto* later = new QWidget(&window);
    later->setStyleSheet("background:#293038;");
    later->show();
    QApplication::processEvents();
    EXPECT_EQ(later->styleSheet(), "background:#243B5C;");

    // Going back gives each widget the sheet last set on it: dark gets the border set while Blue
    // was active, not its first background.
    applyTheme("Charcoal8", "", "");
    EXPECT_EQ(dark->styleSheet(), "border:1px solid #3E4854;");
    EXPECT_EQ(later->styleSheet(), "background:#293038;");
    EXPECT_EQ(foreign->styleSheet(), "color:#ABCDEF;");
    EXPECT_TRUE(plain->styleSheet().isEmpty());
    EXPECT_EQ(qApp->styleSheet(), baseStyleSheet());
}

TEST_F(ThemeTest, TheSameThemeTwiceDoesNothingTheSecondTime)
{
    applyTheme("Blue", "#FF8C00", "#006400");
    // Emptying the sheet leaves a mark: had the repeated call done any work, the sheet would be
    // filled again. The third call differs only in the last digit of the preview colour, and that
    // is enough.
    qApp->setStyleSheet(QString());
    applyTheme("Blue", "#FF8C00", "#006400");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    applyTheme("Blue", "#FF8C01", "#006400");
    EXPECT_FALSE(qApp->styleSheet().isEmpty()) << "another preview colour applies again";
}

// Draws the widget with its current sheet and reads one pixel at half height, 3 pixels in from the
// left, past a thin border.
QColor backgroundOf(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(3, image.height() / 2);
}

TEST_F(ThemeTest, ButtonStatesTakeTheSheetsColoursInEachPalette)
{
    Btn button("", "");
    button.resize(60, 24);
    button.show();
    EXPECT_EQ(backgroundOf(button).name(), "#293038");
    applyTheme("Blue", "", "");
    EXPECT_EQ(backgroundOf(button).name(), "#243b5c");
    button.setLive(true);
    EXPECT_EQ(backgroundOf(button).name(), "#8b0000");
    // Live stays on here, so the colour shows which state wins. Both are then switched off, or
    // they could hide the preview colour checked next.
    button.setWarn(true);
    EXPECT_EQ(backgroundOf(button).name(), "#e8c000") << "warn wins over live";
    button.setWarn(false);
    button.setLive(false);
    button.setPreview(true);
    EXPECT_EQ(backgroundOf(button).name(), "#cc7018");
    applyTheme("Charcoal8", "", "");
    button.setPreview(false);
    EXPECT_EQ(backgroundOf(button).name(), "#293038");
}

TEST_F(ThemeTest, TheSheetsImagesAreInTheResources)
{
    for (const char* name : {"up", "down", "up-off", "down-off", "down-light", "check", "radio"}) {
        // A path that is not in the resources, or a picture that cannot be decoded, gives a null
        // image.
        const QImage image(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
        EXPECT_FALSE(image.isNull()) << name;
    }
}

}  // namespace
}  // namespace kvn
