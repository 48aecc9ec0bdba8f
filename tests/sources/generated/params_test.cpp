/*
 * Pins down how loosely typed JSON parameters are read, patched and turned into drawing values. A
 * small schema feeds the parsing test, and further tests call the bool, number, text, colour and
 * time readers directly with good and malformed input. The patch test works on a Store and watches
 * its revision as well as the stored JSON. The last test covers output size, anchor arithmetic and
 * checker pixels. Apart from the locale test, which changes process-wide state and puts it back,
 * the tests work on local objects.
 */
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/params.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kvn::gen {
namespace {

using nlohmann::json;

Schema twoFields()
{
    return {field("size", QStringLiteral("Size"), 12, 0, 100, 1, 0, QString(), QStringLiteral("G")),
            field("on", QStringLiteral("On"), true, QStringLiteral("G"))};
}

TEST(GenParams, ParsingCompletesObjectsAndTreatsOtherValuesAsEmpty)
{
    // An array, a string, null and a number each yield the full default object, so callers get
    // both keys whatever was stored.
    const Schema schema = twoFields();
    for (const json& notAnObject : {json::array({1, 2}), json("text"), json(nullptr), json(3)})
        EXPECT_EQ(parseParams(schema, notAnObject), (json{{"size", 12}, {"on", true}})) << notAnObject.dump();
    // Null reads as the default; a wrong type and unknown keys stay.
    EXPECT_EQ(parseParams(schema, json{{"size", nullptr}, {"on", "12px"}, {"extra", 1}}),
              (json{{"size", 12}, {"on", "12px"}, {"extra", 1}}));
}

TEST(GenParams, BuildersKeepKindsAndDefaults)
{
    // The default is cut toward zero, so -2.7 becomes -2 and not -3, and the 0 and 10 passed after
    // it do not pull it into that range.
    const Field whole = field("n", QStringLiteral("N"), -2.7, 0, 10, 1, 0, QStringLiteral(" px"), QString());
    EXPECT_EQ(whole.kind, FieldKind::Integer);
    EXPECT_EQ(whole.defaultValue.get(), json(-2));
    // nlohmann compares an integer and a float by value, so the equality above would also pass for
    // -2.0; this line pins the stored type.
    EXPECT_TRUE(whole.defaultValue.get().is_number_integer());
    const Field number = field("n", QStringLiteral("N"), 2.5, 0, 10, 0.5, 1, QString(), QString());
    EXPECT_EQ(number.kind, FieldKind::Number);
    EXPECT_TRUE(number.defaultValue.get().is_number_float());
    // With eight arguments instead of nine the same numbers build a slider, and 3.0 is still
    // stored as an integer.
    const Field slider = field("n", QStringLiteral("N"), 3.0, 0, 10, 1, 0, QString());
    EXPECT_EQ(slider.kind, FieldKind::Slider);
    EXPECT_TRUE(slider.defaultValue.get().is_number_integer());
    // Converting 1e300 to an integer type is undefined in C++, so a whole value that large has to
    // stay a double.
    const Field huge = field("n", QStringLiteral("N"), 1e300, 0, 10, 1, 0, QString(), QString());
    EXPECT_EQ(huge.defaultValue.get(), json(1e300));  // no overflow into an integer
}

TEST(GenParams, ReadersForgiveTypes)
{
    const json p = {{"t", true},   {"f", false}, {"one", 1},     {"neg", -2.5}, {"zero", 0},     {"sTrue", "true"},
                    {"sTitle", "True"}, {"s1", "1"}, {"sOn", "On"}, {"sfalse", "false"}, {"son", "on"}, {"syes", "yes"},
                    {"sTRUE", "TRUE"}, {"null", nullptr}, {"px", "12px"}, {"space", " 12"}, {"bad", "px12"},
                    {"twelve", 12},    {"half", 0.5},  {"huge", "1e999"}};
    struct BoolCase {
        const char* key;
        bool expected;
    };
    // The fallback passed is the opposite of the expected value, so a reader that merely returned
    // its fallback would fail. Non-zero numbers are true, and the strings read as true are "true",
    // "True", "1" and "On". Other spellings, such as "on" or "TRUE", read as false and do not give
    // the fallback.
    for (const BoolCase& c : {BoolCase{"t", true}, {"one", true}, {"neg", true}, {"sTrue", true}, {"sTitle", true},
                              {"s1", true}, {"sOn", true}, {"f", false}, {"zero", false}, {"sfalse", false},
                              {"son", false}, {"syes", false}, {"sTRUE", false}})
        EXPECT_EQ(paramBool(p, c.key, !c.expected), c.expected) << c.key;
    EXPECT_TRUE(paramBool(p, "null", true));
    EXPECT_TRUE(paramBool(p, "missing", true));

    // A leading number is enough, so "12px" gives 12, while "px12" has none and gives the
    // fallback. "1e999" is beyond the range of a double and also gives the fallback.
    EXPECT_EQ(paramNumber(p, "px", 0), 12);
    EXPECT_EQ(paramNumber(p, "space", 0), 12);
    EXPECT_EQ(paramNumber(p, "t", 0), 1);
    EXPECT_EQ(paramNumber(p, "bad", 7), 7);
    EXPECT_EQ(paramNumber(p, "null", 7), 7);
    EXPECT_EQ(paramNumber(p, "huge", 7), 7);
    EXPECT_EQ(paramNumber(json::array(), "px", 7), 7);

    EXPECT_EQ(paramText(p, "twelve", "d"), "12");
    EXPECT_EQ(paramText(p, "half", "d"), "0.5");
    EXPECT_EQ(paramText(p, "t", "d"), "true");
    EXPECT_EQ(paramText(p, "null", "d"), "d");

    // Eight hex digits are read as alpha, red, green, blue: 80 is alpha 128 and FF is red 255.
    const QColor red = parseColour("#80FF0000", Qt::blue);
    EXPECT_EQ(red.rgba(), qRgba(255, 0, 0, 128));
    EXPECT_EQ(parseColour("#GG0000", Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(parseColour("", Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(paramColour(json{{"c", "red"}}, "c", Qt::blue), QColor(Qt::red));
}

// Qt sets the process locale from the environment; a decimal comma must not
// change how "0.5" reads.
TEST(GenParams, NumbersReadTheSameUnderADecimalCommaLocale)
{
    QTemporaryDir folder;
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + folder.path().toStdString() + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot make de_DE here";
    // Must be set before setlocale, because glibc looks in LOCPATH for the locale compiled into
    // the temporary folder.
    setenv("LOCPATH", folder.path().toUtf8().constData(), 1);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the made locale does not load";
    // strtod stops at the point when the decimal sign is a comma, so it returns 0; without this
    // check the test could pass under an unchanged locale.
    ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);  // the locale is in force
    EXPECT_EQ(paramNumber(json{{"v", "0.5"}}, "v", 0), 0.5);
    EXPECT_EQ(parseTime("12.5"), 12.5);
    EXPECT_EQ(parseTime("1:02.5"), 62.5);
    std::setlocale(LC_NUMERIC, before.c_str());
    unsetenv("LOCPATH");
}

TEST(GenParams, TimeTexts)
{
    struct Case {
        std::string text;
        double seconds;
    };
    // The sign covers the whole time: "-1:30" is -(60 + 30) = -90. Parts after a colon may exceed
    // 59, so "1:99" is 60 + 99 = 159. Unit letters work in either case, and surrounding blanks are
    // ignored.
    for (const Case& c : {Case{"90", 90}, {"12.5", 12.5}, {" -1:30 ", -90}, {"+2:00:00", 7200}, {"1:02:03", 3723},
                          {"1:99", 159}, {"1H 5m", 3900}, {"1h30m", 5400}, {"2m 10s", 130}, {"45S", 45},
                          {"1.5s", 1.5}, {"\t3\t", 3}})
        EXPECT_EQ(parseTime(c.text), c.seconds) << c.text;

    const auto errorOf = [](const std::string& text) -> std::string {
        try {
            parseTime(text);
        } catch (const ApiError& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(errorOf(""), "Missing time value");
    EXPECT_EQ(errorOf("   "), "Missing time value");
    // Each text breaks one rule: a blank after the sign, three digits after a colon, a fraction
    // before a colon, a point without digits, a unit without a number, or a number without a unit
    // after one that has it. The last shows that the message quotes the text untrimmed.
    for (const std::string bad : {"abc", "- 5", "1:123", "1.5:00", "1.", "h", "1h2", " 1x "})
        EXPECT_EQ(errorOf(bad), "Invalid time value: " + bad) << bad;
    // Hundreds of digits are no time, even though they are digits.
    const std::string digits(400, '9');
    // 400 nines exceed the largest double, about 1.8e308, so the value would be infinite.
    EXPECT_EQ(errorOf(digits), "Invalid time value: " + digits);
    EXPECT_EQ(errorOf(digits + "h"), "Invalid time value: " + digits + "h");
    // A very long text is read without a regular expression's recursion.
    const std::string spaces = "1h" + std::string(200000, ' ') + "x";
    EXPECT_EQ(errorOf(spaces).substr(0, 20), "Invalid time value: ");
}

TEST(GenParams, PatchSetsKeysStructurally)
{
    Store store;
    InputState input;
    input.key = "k1";
    input.type = "TestSignal";
    store.state.inputs.push_back(input);
    InputState other = input;
    other.key = "k2";
    other.source.params = JsonValue(json{{"keep", 1}, {"a", 0}});
    store.state.inputs.push_back(other);

    const auto revision = store.revision();
    // The last argument decides whether the revision moves: true adds one, false changes the
    // params silently.
    patchParams(store, "k1", json{{"a", 1}}, true);
    EXPECT_EQ(store.inputByKey("k1")->source.params->get(), (json{{"a", 1}}));
    EXPECT_EQ(store.revision(), revision + 1);
    // An array is merged like an object whose keys are the element positions, so "x" lands under
    // "0" and the earlier "a" survives.
    patchParams(store, "k1", json::array({"x", "y"}), true);
    EXPECT_EQ(store.inputByKey("k1")->source.params->get(), (json{{"a", 1}, {"0", "x"}, {"1", "y"}}));
    // The merge is one level deep: "a" is replaced whole and "keep" stays. The revision check
    // below still expects +2, because this call passes false.
    patchParams(store, "k2", json{{"a", json{{"deep", true}}}}, false);
    EXPECT_EQ(store.inputByKey("k2")->source.params->get(), (json{{"keep", 1}, {"a", {{"deep", true}}}}));
    EXPECT_EQ(store.revision(), revision + 2);
    patchParams(store, "nobody", json{{"a", 1}}, true);  // nothing to change, still a patch
    EXPECT_EQ(store.revision(), revision + 3);

    // Params that are not an object read, and are patched, as empty.
    store.inputByKey("k2")->source.params = JsonValue(json("text"));
    EXPECT_EQ(paramsOf(*store.inputByKey("k2")), json::object());
    patchParams(store, "k2", json{{"b", 2}}, true);
    EXPECT_EQ(store.inputByKey("k2")->source.params->get(), (json{{"b", 2}}));
}

TEST(GenParams, OutputSizeAnchorsAndChecker)
{
    Store store;
    struct Case {
        const char* text;
        QSize size;
    };
    // A size outside the accepted range falls back as a pair: "1920x8" does not keep its usable
    // width.
    for (const Case& c : {Case{"1280x720", {1280, 720}}, {"3840x2160", {3840, 2160}}, {"8x8", {1920, 1080}},
                          {"1920x8", {1920, 1080}}, {"", {1920, 1080}}, {"wide", {1920, 1080}},
                          {"100000x100000", {1920, 1080}}}) {
        store.settings.display.outputSize = c.text;
        EXPECT_EQ(defaultSize(store), c.size) << c.text;
    }
    // Right edge: 1920 - 200 - 60 + 10 = 1670; bottom edge: 1080 - 100 - 60 - 10 = 910. Names are
    // case-sensitive, and the lower-case one lands at the top left, 60 + 10 and 60 - 10. The
    // margin of 60 plays no part in the centred case.
    EXPECT_EQ(anchorPoint("Bottom Right", 200, 100, 1920, 1080, 60, 10, -10), QPointF(1670, 910));
    EXPECT_EQ(anchorPoint("Center", 200, 100, 1920, 1080, 60, 0, 0), QPointF(860, 490));
    EXPECT_EQ(anchorPoint("bottom right", 200, 100, 1920, 1080, 60, 10, -10), QPointF(70, 50));

    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    // The pattern starts at the rectangle's own corner, x = 8, in cells of 4 pixels, so x = 12 is
    // the second cell and x = 24 is the first column past the right edge.
    paintChecker(painter, QRect(8, 0, 16, 16), 4, false);
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));   // outside the rect
    EXPECT_EQ(image.pixel(8, 0), qRgb(208, 208, 208));
    EXPECT_EQ(image.pixel(12, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(8, 4), qRgb(255, 255, 255));  // odd rows start a cell in
    EXPECT_EQ(image.pixel(12, 4), qRgb(208, 208, 208));
    EXPECT_EQ(image.pixel(24, 0), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace kvn::gen
