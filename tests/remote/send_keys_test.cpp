// The SendKeys grammar and the key inputs of one keystroke, on the
// recording injector.
#include "model/api_error.h"
#include "platform/key_injector.h"
#include "remote/shortcuts/send_keys.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// "SC-a" (Shift+Ctrl+a), "{ENTER}", joined by spaces.
std::string describe(const std::vector<Keystroke>& keystrokes)
{
    std::string out;
    for (const Keystroke& k : keystrokes) {
        std::string one = std::string(k.shift ? "S" : "") + (k.ctrl ? "C" : "") + (k.alt ? "A" : "");
        if (!one.empty())
            one += "-";
        one += k.name.empty() ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&k.character), 1).toStdString()
                              : "{" + k.name + "}";
        out += (out.empty() ? "" : " ") + one;
    }
    return out;
}

std::string parseError(const char* text)
{
    try {
        parseSendKeys(QString::fromUtf8(text));
    } catch (const ApiError& e) {
        return e.what();
    }
    return "parsed";
}

// "17d 67d 67u 17u" for virtual keys, "'a'd" for characters.
std::string inputsOf(const char* text)
{
    RecordingKeyInjector injector;
    for (const Keystroke& k : parseSendKeys(QString::fromUtf8(text)))
        sendKeystroke(k, injector);
    std::string out;
    for (const auto& batch : injector.batches)
        for (const KeyInput& input : batch) {
            const std::string code = input.kind == KeyInput::Kind::VirtualKey
                                         ? std::to_string(input.code)
                                         : "'" + QString::fromUcs4(reinterpret_cast<const char32_t*>(&input.code), 1)
                                                     .toStdString() + "'";
            out += (out.empty() ? "" : " ") + code + (input.up ? "u" : "d");
        }
    return out;
}

TEST(SendKeysGrammar, TextsBecomeKeystrokes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "a b c"},
        {"+^a", "SC-a"},
        {"+(ab)c", "S-a S-b c"},
        {"()", ""},
        {"(+{~)", "+ { ~"},
        {"abc~", "a b c {ENTER}"},
        {"%~", "A-{ENTER}"},
        {"{enter}{Return}{ESCAPE}", "{ENTER} {ENTER} {ESC}"},
        {"{BKSP}{BACKSPACE}{bs}{DELETE}{insert}", "{BS} {BS} {BS} {DEL} {INS}"},
        {"{ENTER 3}", "{ENTER} {ENTER} {ENTER}"},
        {"{a 0}{a -4}", ""},
        {"{+}{%}{(}", "+ % ("},
        {"{}}{{}", "} {"},
        {"{TAB X}", "{TAB X}"},
        {"ab+", "a b"},
        {")}", ") }"},
        {"%é", "A-é"},
        {"Ж\xF0\x9F\x98\x80", "Ж \xF0\x9F\x98\x80"},  // the whole code point, also beyond 16 bits
    };
    for (const auto& [text, keys] : cases)
        EXPECT_EQ(describe(parseSendKeys(QString::fromUtf8(text))), keys) << text;
    EXPECT_EQ(parseSendKeys(QStringLiteral("{TAB 500}")).size(), 200u);
}

TEST(SendKeysGrammar, UnclosedGroupsAndBracesFail)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{enter", "SendKeys: missing }"},
        {"{", "SendKeys: missing }"},
        {"ab{}", "SendKeys: missing }"},
        {"(ab", "SendKeys: missing )"},
        {"(", "SendKeys: missing )"},
        {"{F17}", "parsed"},  // the name is checked when it is sent
    };
    for (const auto& [text, error] : cases)
        EXPECT_EQ(parseError(text), error) << text;
}

TEST(SendKeysKeystrokes, ModifiersAroundTheKeyInOneBatch)
{
    EXPECT_EQ(sendKeysKeyTable().size(), 31u);
    EXPECT_EQ(sendKeysKeyTable().at("F1"), 112);
    EXPECT_EQ(sendKeysKeyTable().at("F16"), 127);
    const std::pair<const char*, const char*> cases[] = {
        {"^c", "17d 67d 67u 17u"},
        {"^C", "17d 67d 67u 17u"},
        {"%{F4}", "18d 115d 115u 18u"},
        {"+a", "16d 'a'd 'a'u 16u"},
        {"^1", "17d 49d 49u 17u"},
        {"%é", "18d 'é'd 'é'u 18u"},
        {"+^%x", "16d 17d 18d 88d 88u 18u 17u 16u"},
        {"~{RETURN}", "13d 13u 13d 13u"},
        {"{F16}", "127d 127u"},
    };
    for (const auto& [text, inputs] : cases)
        EXPECT_EQ(inputsOf(text), inputs) << text;
    RecordingKeyInjector injector;
    try {
        sendKeystroke(parseSendKeys(QStringLiteral("+{F17}")).front(), injector);
        ADD_FAILURE() << "F17 sent";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "SendKeys: unknown key {F17}");
    }
    EXPECT_TRUE(injector.batches.empty());  // not even the Shift
}

}  // namespace
}  // namespace kvn
