// The store (functions, the control API) and the renderer (key fill, merge
// and delay sources) resolve an input reference by one rule: the same table
// runs against both so that they cannot drift apart.
#include "model/folders.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/render_plan.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

InputState input(const std::string& key, int number, const std::string& title)
{
    InputState in;
    in.key = key;
    in.number = number;
    in.title = title;
    return in;
}

TEST(InputReference, TheStoreAndTheRendererFindTheSameInput)
{
    const std::vector<InputState> inputs = {
        input("c0ffee00-1234-4abc-8def-0123456789ab", 1, "Camera 10"),
        input("k-2", 2, "Camera 1"),
        input("k-3", 3, "1234567"),
        input("12345", 4, "Slides"),  // a key of digits reads as a number first
        input("k-5", 5, "\xc3\x89" "cran"),  // "Écran"
    };
    const struct {
        std::string reference;
        int number;  // 0: nothing found
    } cases[] = {
        // Numbers: all digits, trimmed of spaces and tabs, at most six digits.
        {"2", 2}, {" 2\t", 2}, {"0002", 2}, {"000002", 2}, {"0000002", 0}, {"007", 0}, {"1234567", 0},
        {"12345", 0},
        // Nothing.
        {"", 0}, {" \t ", 0}, {"Cameras", 0},
        // Keys, exact after trimming.
        {"c0ffee00-1234-4abc-8def-0123456789ab", 1}, {"k-2", 2}, {" k-2\t", 2}, {"K-2", 0},
        // Titles ignoring ASCII case, exact before the first prefix.
        {"camera 1", 2}, {"CAMERA 1", 2}, {"cam", 1}, {"Camera 10 ", 1}, {"slides", 4},
        // Only ASCII letters change case: "ÉCRAN" is no other spelling of "Écran".
        {"\xc3\x89" "cran", 5}, {"\xc3\x89" "CR", 5}, {"\xc3\xa9" "cran", 0}, {"\xc3\xa9" "CRAN", 0},
    };

    setDataFolderOverride(test::freshFolder("input-reference"));
    Store store;
    store.state.inputs = inputs;
    FrameState frame;
    for (const InputState& in : inputs) {
        frame.indexByKey[in.key] = std::int64_t(frame.inputs.size());
        frame.inputs.push_back(in);
    }
    for (const auto& c : cases) {
        const InputState* stored = store.findInput(c.reference);
        const InputState* rendered = frame.find(c.reference);
        EXPECT_EQ(stored ? stored->number : 0, c.number) << "store: \"" << c.reference << '"';
        EXPECT_EQ(rendered ? rendered->number : 0, c.number) << "renderer: \"" << c.reference << '"';
    }
    setDataFolderOverride({});
}

}  // namespace
}  // namespace kvn
