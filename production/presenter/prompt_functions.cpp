// The Prompter functions as one table: each row's name, help, how its Value
// is read and its step.
#include "production/presenter/prompt_functions.h"

#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/prompt_script.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/score_functions.h"
#include "production/presenter/score_model.h"
#include "production/presenter/score_values.h"

#include <charconv>
#include <cmath>

namespace kvn::presenter {

namespace {

// Carries out the prompter functions by name: a table ties each name to its help text, its
// parameters and a small step. A call is matched to a row, its input is resolved to a key, and the
// step runs with that key and the raw Value. Steps read the current state from the shared
// Prompters object and change it there; a bad Value is reported by throwing ApiError. The
// catalogue and the engine's registrations are built from the same table, so a new row shows up in
// both.
struct PromptCall {
    Prompters& prompters;
    const std::string& key;
    const std::string& value;  // as received
};

using PromptStep = void (*)(const PromptCall& call);

// `readsValue` only decides whether Value is registered as a parameter; the step is handed the
// call's Value in either case.
struct PromptRow {
    const char* name;
    const char* help;
    bool readsValue;
    PromptStep run;
    bool readsFile = false;  // Value is a file it reads
};

bool isPlaying(const PromptCall& c)
{
    return c.prompters.now(c.key).playing;
}

void play(const PromptCall& c) { c.prompters.play(c.key); }
void pause(const PromptCall& c) { c.prompters.pause(c.key); }

void playPause(const PromptCall& c)
{
    if (isPlaying(c))
        c.prompters.pause(c.key);
    else
        c.prompters.play(c.key);
}

void speed(const PromptCall& c)
{
    if (trimmed(c.value).empty())
        throw ApiError("Missing speed");
    // A relative Value counts from the speed in effect now, so this is read before the change.
    const double current = c.prompters.now(c.key).speed;
    c.prompters.speed(c.key, relativeValue(c.value, current, current));
}

void top(const PromptCall& c) { c.prompters.top(c.key); }
void nextSection(const PromptCall& c) { c.prompters.section(c.key, 1); }
void previousSection(const PromptCall& c) { c.prompters.section(c.key, -1); }

void scroll(const PromptCall& c)
{
    const std::optional<double> lines = decimalPrefix(trimmed(c.value), nullptr);
    if (!lines)
        throw ApiError("Value must be \u00b1 lines");
    // From position 12.5 a Value of "-1" asks for 11.5. The sum is passed on without a range check
    // here.
    c.prompters.goTo(c.key, c.prompters.position(c.key) + *lines);
}

void setText(const PromptCall& c)
{
    std::string text = c.value;
    // A typed backslash and n become a line break only when the text has no real one. A script
    // that already has line breaks keeps such pairs as written.
    if (text.find('\n') == std::string::npos)
        for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
            text.replace(at, 2, "\n");
    c.prompters.editPrompter(c.key,
                             [&](PrompterParams& p) {
                                 p.text = text;
                                 // The text no longer comes from a file, so the old path must not
                                 // stay beside it.
                                 p.file.clear();
                             },
                             true);
}

// What is no script file is refused at once; a script is read beside the
// GUI thread and the call answers once it is in place.
void load(const PromptCall& c)
{
    const std::string path(trimmed(c.value));
    if (path.empty())
        throw ApiError("Missing file path");
    std::string error;
    if (!scriptAllowed(path, &error))
        throw ApiError(error);
    std::shared_ptr<LaterReply> reply = answerLater();
    // `key` and `path` are copied because the call's references end before the read does.
    // `prompters` is held by reference and must outlive both the read and the step returned here.
    besideGui([&prompters = c.prompters, key = c.key, path, reply]() -> GuiStep {
        // Shared, so that the text filled in by the read is still there when the returned step
        // runs.
        auto script = std::make_shared<QString>();
        std::string failure;
        const bool read = loadScript(path, *script, &failure);
        return [&prompters, key, path, reply, script, read, failure] {
            // A failed read answers with its reason and leaves the prompter's script and position
            // untouched.
            if (!read)
                return reply->fail(failure);
            const std::string text = script->toStdString();
            // Text and path change in one edit, so they belong to the same file. The jump to the
            // top follows once the new script is in place, and success is reported last.
            prompters.editPrompter(key,
                                   [&](PrompterParams& p) {
                                       p.text = text;
                                       p.file = path;
                                   },
                                   true);
            prompters.top(key);
            reply->succeed();
        };
    });
}

void fontSize(const PromptCall& c)
{
    if (trimmed(c.value).empty())
        throw ApiError("Missing size");
    const double current = c.prompters.paramsFor(c.key).size;
    // A size outside the limits is brought to the nearest one and not refused. At 60, "+4" gives
    // 64.
    const double size = std::clamp(relativeValue(c.value, current, current), kMinFontSize, kMaxFontSize);
    c.prompters.editPrompter(c.key, [size](PrompterParams& p) { p.size = size; }, true);
}

struct MirrorWord {
    std::string_view word;
    int h;  // 0 off, 1 on, 2 inverted
    int v;  // 0 off, 1 on, 3 unchanged
};
// The words are in lower case because the Value is lowered before the comparison. An empty Value
// counts as Horizontal.
constexpr MirrorWord kMirrorWords[] = {
    {"none", 0, 0},   {"off", 0, 0},     {"horizontal", 1, 0}, {"h", 1, 0}, {"on", 1, 0}, {"", 1, 0},
    {"vertical", 0, 1}, {"v", 0, 1},     {"both", 1, 1},       {"hv", 1, 1}, {"toggle", 2, 3},
};

void mirror(const PromptCall& c)
{
    const std::string word = lower(trimmed(c.value));
    c.prompters.editPrompter(c.key,
                             [&](PrompterParams& p) {
                                 for (const MirrorWord& row : kMirrorWords)
                                     if (row.word == word) {
                                         // Toggle needs the present setting, which is why the word
                                         // is looked up inside the edit. It flips the horizontal
                                         // mirror and leaves the vertical one: Both becomes
                                         // Vertical.
                                         p.mirrorH = row.h == 2 ? !p.mirrorH : row.h == 1;
                                         if (row.v != 3)
                                             p.mirrorV = row.v == 1;
                                         return;
                                     }
                                 throw ApiError("Value must be None, Horizontal, Vertical, Both or Toggle");
                             },
                             true);
}

// The whole text as an int (an optional sign), or none.
std::optional<int> wholeInt(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "2nd" gives none, and so does a number too large for
    // an int. goToSection then treats such a Value as heading text.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void goToSection(const PromptCall& c)
{
    const std::string_view wanted = trimmed(c.value);
    const auto layout = c.prompters.layoutFor(c.key);
    // `names` refers into the layout, so `layout` has to stay held while the search runs.
    const auto& names = layout->sectionNames;
    std::optional<int> index = wholeInt(wanted);
    // Sections are numbered from 1 for the user and from 0 here: "2" becomes index 1.
    if (index)
        *index -= 1;
    // A number from 1 up is taken as a section number and is not compared with headings. "0" and
    // negative numbers are looked up as text.
    if (!index || *index < 0) {
        index.reset();
        const QString text = QString::fromUtf8(wanted.data(), qsizetype(wanted.size()));
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].compare(text, Qt::CaseInsensitive) == 0)
                index = int(i);
        // Beginnings are tried only after whole headings: with "Intro two" and "Intro", the Value
        // "intro" picks the second.
        for (std::size_t i = 0; !index && i < names.size(); ++i)
            if (names[i].startsWith(text, Qt::CaseInsensitive))
                index = int(i);
    }
    // Catches both a heading that was not found and a number past the last section. The index
    // cannot be negative here, so the cast keeps its value.
    if (!index || std::size_t(*index) >= layout->sectionStarts.size())
        throw ApiError("Section not found: " + c.value);
    c.prompters.goTo(c.key, layout->sectionStarts[std::size_t(*index)]);
}

// Each name must start with "Prompter" in this spelling, since findPromptRow turns away other
// names before it looks at the table.
constexpr PromptRow kPromptFunctions[] = {
    {"PrompterPlay", "Teleprompter: start scrolling (3-2-1 countdown when starting from the top)", false, play},
    {"PrompterPause", "Teleprompter: pause", false, pause},
    {"PrompterPlayPause", "Teleprompter: play / pause", false, playPause},
    {"PrompterSpeed",
     "Teleprompter: speed in lines per minute (Value = n absolute, +n / -n relative, =-n reverse)", true, speed},
    {"PrompterTop", "Teleprompter: back to the top (paused)", false, top},
    {"PrompterNextSection", "Teleprompter: jump to the next # section", false, nextSection},
    {"PrompterPreviousSection", "Teleprompter: jump to the previous # section", false, previousSection},
    {"PrompterScroll", "Teleprompter: scroll by lines (Value = \u00b1 lines)", true, scroll},
    {"PrompterSetText", "Teleprompter: replace the script (Value = text, \\n for new lines)", true, setText},
    {"PrompterLoad", "Teleprompter: load a .txt / .md script (Value = file path)", true, load, true},
    {"PrompterFontSize", "Teleprompter: font size in pixels at 1080p (Value = n or \u00b1n)", true, fontSize},
    {"PrompterMirror", "Teleprompter: mirror (Value = None, Horizontal, Vertical, Both or Toggle)", true, mirror},
    {"PrompterGoToSection", "Teleprompter: jump to a section (Value = number from 1 or heading text)", true,
     goToSection},
};

const PromptRow* findPromptRow(std::string_view name)
{
    // Most other function names are turned away by this one comparison. Unlike the route's prefix
    // test, it respects case.
    if (name.size() < 8 || name.substr(0, 8) != "Prompter")
        return nullptr;
    for (const PromptRow& row : kPromptFunctions)
        if (name == row.name)
            return &row;
    return nullptr;
}

}  // namespace

std::vector<PrompterFunctionInfo> prompterCatalog()
{
    std::vector<PrompterFunctionInfo> list;
    for (const PromptRow& row : kPromptFunctions)
        list.push_back({row.name, row.help});
    return list;
}

std::string resolvePrompterCall(const Prompters& prompters, const FunctionCall& call)
{
    try {
        return resolveCallInput(prompters.store(), call, kTeleprompterType);
    } catch (const ApiError&) {
        // A call that names an input which cannot be resolved falls back to the first
        // teleprompter. The original error goes on to the caller when the call named none or no
        // teleprompter exists.
        const std::string first = findInputByType(prompters.store(), kTeleprompterType);
        if (first.empty() || call.input().empty())
            throw;
        return first;
    }
}

bool prompterFunction(Prompters& prompters, const std::string& name, const FunctionCall& call)
{
    const PromptRow* row = findPromptRow(name);
    // False means only that the name is not in the table, and it is settled before the input is
    // resolved. A known function that fails throws instead.
    if (!row)
        return false;
    // PromptCall holds references, so the key and the value need to be locals that last until the
    // step returns.
    const std::string key = resolvePrompterCall(prompters, call);
    const std::string value = call.value();
    row->run({prompters, key, value});
    return true;
}

std::vector<FunctionRegistration> prompterRegistrations(Prompters& prompters)
{
    std::vector<FunctionRegistration> list;
    for (const PromptRow& row : kPromptFunctions) {
        const FunctionParams params = row.readsValue ? FunctionParams{FunctionParam::Input, FunctionParam::Value}
                                                     : FunctionParams{FunctionParam::Input};
        // The callback keeps its own copy of the name but refers to `prompters`, which must live
        // as long as the registrations. The file rule is set just for rows marked `readsFile`.
        list.push_back({.name = row.name,
                        .help = row.help,
                        .params = params,
                        .run = [&prompters, name = std::string(row.name)](FunctionContext& context) {
                            prompterFunction(prompters, name, context.call);
                        },
                        .files = row.readsFile ? FilesUsed(valueFileRead) : FilesUsed()});
    }
    return list;
}

}  // namespace kvn::presenter
