// The input management functions: rename, remove, reset, move, virtual
// copy, and "AddInput", which turns a "word|path" text into an input and
// fills an unused blank placeholder before it grows the list.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "engine/input_list.h"
#include "engine/running_sources.h"

#include "model/text.h"
#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_source_fields.h"
#include "model/later_reply.h"
#include "model/media_path.h"
#include "model/page_caller.h"
#include "model/store.h"
#include "model/title_hooks.h"

#include <QDir>

#include <map>

namespace kvn {

namespace {

// The type words of "AddInput"; any other word is a video file.
const std::map<std::string, std::string, std::less<>>& addInputTypes()
{
    static const std::map<std::string, std::string, std::less<>> types{
        {"video", "Video"},       {"image", "Image"},         {"photos", "Photos"},
        {"audio", "AudioFile"},   {"audiofile", "AudioFile"}, {"colour", "Colour"},
        {"color", "Colour"},      {"title", "Title"},         {"xaml", "Title"},
        {"gt", "Title"},          {"ndi", "NDI"},             {"browser", "Browser"},
        {"web", "Browser"},       {"list", "List"},           {"videolist", "List"},
        {"imagesequence", "ImageSequence"},                   {"stream", "Stream"},
        {"blank", "Blank"},       {"mix", "Mix"},             {"virtualset", "VirtualSet"},
        {"powerpoint", "PowerPoint"},                         {"omt", "OMT"}};
    return types;
}

InputSource addInputSource(const std::string& type, const std::string& text)
{
    InputSource source;
    switch (inputKind(type).addInputText) {
    case AddInputText::Colour:
        source.colour = text.empty() ? "#000000" : text;
        break;
    case AddInputText::Url:
        source.url = text;
        break;
    case AddInputText::DeviceLabel:
        source.deviceLabel = text;
        break;
    case AddInputText::Path:
        // Relative to the folder the program runs in, as it opens it now:
        // kept so, whatever folder the show is later saved to.
        if (!text.empty())
            source.path = anchoredMediaPath(text, QDir::currentPath());
        break;
    }
    return source;
}

struct NewInput {
    std::string type;
    InputSource source;
    std::string text;  // the Value after its "|", as written
};

// The input a "word|text" Value asks for.
NewInput newInputOf(const std::string& value)
{
    const std::size_t bar = value.find('|');
    const std::string word = value.substr(0, bar);
    const std::string text = bar == std::string::npos ? std::string() : value.substr(bar + 1);
    const auto known = addInputTypes().find(lower(word));
    const std::string type = known == addInputTypes().end() ? "Video" : known->second;
    return {type, addInputSource(type, text), text};
}

// What the new input would read: every address its source names
// (model/input_source_fields.h), a file also as written, and an address but
// a page's as the media reader opens a relative one.
std::vector<FileUse> addInputFiles(const FunctionCall& call)
{
    const NewInput input = newInputOf(call.value());
    std::vector<std::string> files = sourceReads(input.source);
    if (input.source.path)
        files.push_back(input.text);
    if (input.source.url && inputKind(input.type).role != InputRole::WebPage)
        files.push_back(anchoredMediaPath(*input.source.url, QDir::currentPath()));
    return filesRead(std::move(files));
}

// The new input in the first unused blank placeholder, else after the others.
void placeInput(Engine& engine, const std::string& type, const InputSource& source)
{
    if (inputKind(type).role != InputRole::Placeholder) {  // a new placeholder fills none
        const std::vector<InputState>& inputs = engine.store().state.inputs;
        for (const InputState& input : inputs)
            if (isReplaceableBlank(inputs, input)) {
                const std::string key = input.key;  // the list changes under the reference
                engine.inputList().replaceInput(key, type, source, {}, {}, false);
                return;
            }
    }
    engine.inputList().addInput(type, source, {});
}

void addInputFunction(FunctionContext& c)
{
    [[maybe_unused]] auto [type, source, written] = newInputOf(c.value);
    // A page a caller from elsewhere names opens off the record.
    if (inputKind(type).role == InputRole::WebPage && pastThisUser(c.engine.caller()))
        nameShownPage(source, true);
    // A title whose file is read beside the GUI thread is added, and the
    // call answered, once it is in: with its fields, for the caller's next call.
    const auto& readFirst = c.engine.hooks().titles.get(kTitleFileRead);
    if (readFirst && source.path) {
        auto reply = std::make_shared<std::shared_ptr<LaterReply>>();
        Engine& engine = c.engine;
        const auto added = [&engine, type, source, reply] {
            try {
                placeInput(engine, type, source);
                (*reply)->succeed();
            } catch (const std::exception& e) {
                (*reply)->fail(e.what());
            }
        };
        if (readFirst(type, *source.path, added)) {
            *reply = answerLater();  // `added` runs later, on the GUI thread
            (*reply)->setPending("Still reading " + *source.path);
            return;
        }
    }
    placeInput(c.engine, type, source);
}

void setInputNameFunction(FunctionContext& c)
{
    if (c.value.size() > kMostInputTitleBytes)
        throw ApiError("Input name longer than " + std::to_string(kMostInputTitleBytes >> 10) + " KB");
    const std::string key = c.targetKey();
    c.engine.patchInput(key, [&](InputState& input) { input.title = c.value; });
}

void removeInputFunction(FunctionContext& c)
{
    c.engine.inputList().removeInput(c.targetKey());
}

void resetInputFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    if (input.gt)
        if (const auto& reload = c.engine.hooks().titles.get(kTitleReload))
            reload(key);
    c.engine.sources().reloadSource(key);
}

void moveInputFunction(FunctionContext& c)
{
    const std::string key = c.targetKey();
    c.engine.inputList().moveInput(key, saturatingInt(numberOr(c.value, 1)));
}

void createVirtualInputFunction(FunctionContext& c)
{
    c.engine.inputList().duplicateInput(c.targetKey());
}

constexpr FunctionParams kOnInput{FunctionParam::Input};
constexpr FunctionParams kOnInputWithValue{FunctionParam::Input, FunctionParam::Value};

const bool inputManagementRegistered = registerFunctions(
    "Input",
    {
        {.name = "SetInputName", .params = kOnInputWithValue, .run = setInputNameFunction},
        {.name = "RemoveInput", .params = kOnInput, .run = removeInputFunction},
        {.name = "ResetInput",
         .help = "Re-open the Input with the same settings (reconnects cameras, streams and capture devices; a "
                 "Title is loaded again from its file, with its pictures and Data Sources).",
         .params = kOnInput,
         .run = resetInputFunction},
        {.name = "MoveInput", .params = kOnInputWithValue, .run = moveInputFunction},
        {.name = "CreateVirtualInput", .params = kOnInput, .run = createVirtualInputFunction},
        {.name = "AddInput", .params = {FunctionParam::Value}, .run = addInputFunction, .files = addInputFiles},
    });

}  // namespace

}  // namespace kvn
