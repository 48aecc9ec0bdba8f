// Declarations, value coercion and value texts of the custom controls.
#include "model/api_error.h"
#include "sources/custom/custom_controls.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

ControlDef control(const char* declaration) { return parseControlDef(Json::parse(declaration), true); }

// Returns the refusal's text. An accepted value gives a text that no error uses, so a case that
// expected a refusal fails with a readable message. Exceptions of other types pass through and
// fail the test.
std::string errorOf(const ControlDef& c, const Json& value)
{
    try {
        coerceValue(c, value);
    } catch (const ApiError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(CustomDeclarations, KindsRangesAndDefaults)
{
    const ControlDef knob = control(R"({"name":"k","type":"Knob"})");
    // Kinds are matched by exact case: "Knob" is not taken as "knob" and ends up as a slider.
    EXPECT_EQ(knob.type, "slider");
    EXPECT_EQ(knob.label, "k");
    EXPECT_EQ(knob.defaultValue, Json(0.0));
    // The comparison above would also accept an integer 0, because Json compares numbers by value
    // across its number types. This line pins the type.
    EXPECT_TRUE(knob.defaultValue.is_number_float());

    const ControlDef number = control(R"({"name":"n","type":"number"})");
    EXPECT_EQ(number.min, -1e9);
    EXPECT_EQ(number.max, 1e9);
    EXPECT_EQ(number.step, 1.0);
    // Bounds given the wrong way round are exchanged, not refused.
    const ControlDef swapped = control(R"({"name":"n","type":"number","min":5,"max":1,"step":true})");
    EXPECT_EQ(swapped.min, 1.0);
    EXPECT_EQ(swapped.max, 5.0);
    EXPECT_EQ(swapped.step, 1.0);  // a bool bound is ignored

    // On the range 0..1 a default of 7 is held at 1. In the next line a default that is no number
    // becomes the range's min.
    EXPECT_EQ(control(R"({"name":"s","default":7})").defaultValue, Json(1.0));
    EXPECT_EQ(control(R"({"name":"s","min":2,"max":3,"default":"x"})").defaultValue, Json(2.0));
    // The 1 among the options is dropped because it is no string. The default must match an option
    // exactly, so "b" doesn't find "B" and the first option is taken, though coerceValue would
    // accept "b".
    const ControlDef choice = control(R"({"name":"c","type":"choice","options":["A",1,"B","C"],"default":"b"})");
    EXPECT_EQ(choice.options, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(choice.defaultValue, Json("A"));
    // A default of the wrong length is replaced by the centre, not shortened.
    EXPECT_EQ(control(R"({"name":"x","type":"xy","default":[1,2,3]})").defaultValue, Json::array({0.5, 0.5}));
    EXPECT_EQ(control(R"({"name":"x","type":"color"})").defaultValue, Json("#FFFFFF"));
    // A declaration that is no object gives a control with an empty name and does not throw.
    EXPECT_EQ(parseControlDef(Json::array(), true).name, "");

    const Json written = controlToJson(choice);
    EXPECT_EQ(written["options"], Json::array({"A", "B", "C"}));
    // A choice is written without the bounds that mean nothing for it.
    EXPECT_FALSE(written.contains("min"));
}

// A null stored is the mark for a refusal, so a case can't expect null itself to be stored.
struct Coercion {
    const char* declaration;
    Json value;
    Json stored;  // null: refused with `error`
    const char* error = "";
};

TEST(CustomValues, CoercionTable)
{
    const char* choice = R"({"name":"c","type":"choice","options":["A","B","C"]})";
    const char* toggle = R"({"name":"t","type":"toggle"})";
    const char* slider = R"({"name":"s","min":0,"max":10,"step":0.5})";
    const char* xy = R"({"name":"p","type":"xy"})";
    const char* colour = R"({"name":"col","type":"color"})";
    // The cases keep only pointers into this text, so it has to live as long as they do.
    const std::string options = "Value must be one of the control's options (or its number, from 1)";
    // A choice is trimmed, matched without regard to case and stored in the option's own spelling;
    // failing that, it is read as a number from 1. Sliders go to the nearest step and then stay in
    // range: 3.3 at step 0.5 becomes 3.5, and "12abc" reads as 12 and is held at 10. A toggle's
    // text is not trimmed, so " on" is refused. Pairs may be parted by blanks, commas or
    // semicolons, even repeated ones, and each half is held within 0..1.
    const std::vector<Coercion> cases = {
        {choice, "b", "B"},
        {choice, " c ", "C"},
        {choice, "2", "B"},
        {choice, 3, "C"},
        {choice, 2.5, "C"},  // halves away from zero
        {choice, "4", nullptr, options.c_str()},
        {choice, 0, nullptr, options.c_str()},
        {choice, "x", nullptr, options.c_str()},
        {R"({"name":"c","type":"choice"})", "", nullptr, options.c_str()},
        {toggle, "ON", true},
        {toggle, "Yes", true},
        {toggle, "1", true},
        {toggle, 2, true},
        {toggle, "off", false},
        {toggle, "", false},
        {toggle, 0, false},
        {toggle, " on", nullptr, "Value must be On or Off"},
        {toggle, Json::array(), nullptr, "Value must be On or Off"},
        {slider, 3.3, 3.5},
        {slider, "12abc", 10.0},
        {slider, true, 1.0},
        {slider, "abc", nullptr, "Value must be a number"},
        {slider, "inf", nullptr, "Value must be a number"},
        {slider, "nan", nullptr, "Value must be a number"},
        {xy, "0.2 0.8", Json::array({0.2, 0.8})},
        {xy, "0.2,0.8", Json::array({0.2, 0.8})},
        {xy, "0.2;;0.8", Json::array({0.2, 0.8})},
        {xy, Json::array({0.2, 0.8}), Json::array({0.2, 0.8})},
        {xy, "1.5,-1", Json::array({1.0, 0.0})},
        {xy, "0.5", nullptr, "Value must be x,y (0..1)"},
        {xy, "1,2,3", nullptr, "Value must be x,y (0..1)"},
        {xy, "1x,2", nullptr, "Value must be x,y (0..1)"},
        {colour, " #ff8800 ", "#FF8800"},
        {colour, "red", "#FF0000"},
        {colour, "#12", nullptr, "Value must be a colour (#RRGGBB)"},
        {colour, 5, nullptr, "Value must be a colour (#RRGGBB)"},
        {R"({"name":"t","type":"text"})", 5, "5"},
        {R"({"name":"t","type":"text"})", "a=b", "a=b"},
    };
    for (const Coercion& c : cases) {
        const ControlDef def = control(c.declaration);
        // Names the declaration and the value in each failure, since all cases share the same two
        // checks.
        SCOPED_TRACE(std::string(c.declaration) + " <- " + c.value.dump());
        if (c.stored.is_null())
            EXPECT_EQ(errorOf(def, c.value), c.error);
        else
            EXPECT_EQ(coerceValue(def, c.value), c.stored);
    }
}

// Leading blanks are skipped, hexadecimal is understood and whatever follows the number is
// ignored, so "  0x10 rest" is 16. Where stod would throw, on overflow or on text without a
// number, toNumber returns false.
TEST(CustomValues, NumbersAreReadLikeStod)
{
    double x = 0;
    EXPECT_TRUE(toNumber(Json("  0x10 rest"), x));
    EXPECT_EQ(x, 16.0);
    EXPECT_FALSE(toNumber(Json("1e999"), x));
    EXPECT_FALSE(toNumber(Json("rest"), x));
    EXPECT_FALSE(toNumber(Json::object(), x));
    EXPECT_TRUE(coerceValue(control(R"({"name":"s"})"), 0.3).is_number_float());
}

// A step sets the decimals: 0.01 gives two, 0.0001 four, and 2 none. Without a step the range
// does: two for 0..1, one for 0..50, none for 0..500.
TEST(CustomValues, ValueTextDecimals)
{
    auto text = [](const char* declaration, double value) {
        return formatValue(value, control(declaration)).toStdString();
    };
    EXPECT_EQ(text(R"({"name":"s","step":0.01})", 0.123), "0.12");
    EXPECT_EQ(text(R"({"name":"s","step":0.0001})", 0.123), "0.1230");
    EXPECT_EQ(text(R"({"name":"s","step":2,"max":10})", 0.123), "0");
    EXPECT_EQ(text(R"({"name":"s"})", 0.123), "0.12");
    EXPECT_EQ(text(R"({"name":"s","max":50})", 0.123), "0.1");
    EXPECT_EQ(text(R"({"name":"s","max":500})", 0.123), "0");
}

}  // namespace
}  // namespace kvn::custom
