// The module's named functions: start, stop and freeze readers chosen by
// name or id, move them to another input, and the hidden state and
// read-file functions that answer with JSON documents.
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/read_texts.h"
#include "production/scoreocr/scoreocr.h"

#include <QDir>

#include <algorithm>
#include <cctype>

namespace kvn::ocr {

namespace {

// Carries out the module's named functions on the stored readers. handle picks the branch by name:
// the two hidden functions answer with JSON, ScoreOCRSetInput moves readers, and the other names
// are looked up in the switch table. selectReaders turns Value into the readers meant, and
// requiredInput turns Input into an input's key. A false return means the name is not handled
// here, while failures and the JSON answers both leave as ApiError.
std::string ocrFolder()
{
    const QString folder = QDir(dataFolder()).filePath(QStringLiteral("ocr"));
    QDir().mkpath(folder);
    return folder.toStdString();
}

// The input "Input" names (no preview fallback), or ApiError.
std::string requiredInput(const FunctionCall& call)
{
    // Without an engine the input counts as not found, so the caller sees the same error in both
    // cases.
    Engine* engine = runtime().engine();
    const InputState* input = engine ? engine->resolveInput(call.input(), false) : nullptr;
    if (!input)
        throw ApiError("Input not found: " + call.input());
    // The resolved key is what gets stored in a reader, not the text the caller typed.
    return input->key;
}

// The readers passed in are copies, so the change is made through updateReader by id; the copies
// keep their old input.
void moveReaders(const std::vector<OcrReader>& readers, const std::string& inputKey)
{
    for (const OcrReader& reader : readers)
        updateReader(reader.id, [&](OcrReader& r) { r.input = inputKey; }, true);
}

enum class Switch { On, Off, Toggle };

// The running and frozen switches of the functions, one row per name.
struct SwitchRow {
    const char* name;
    bool freeze;  // the frozen picture, else running
    Switch action;
};
// Names must match these exactly, and each needs its entry in functionList to be listed.
// ScoreOCRSetInput has no row because it switches nothing.
constexpr SwitchRow kSwitches[] = {
    {"ScoreOCRStart", false, Switch::On},     {"ScoreOCRStop", false, Switch::Off},
    {"ScoreOCRStartStop", false, Switch::Toggle}, {"ScoreOCRFreeze", true, Switch::On},
    {"ScoreOCRUnfreeze", true, Switch::Off},  {"ScoreOCRFreezeOnOff", true, Switch::Toggle},
};

}  // namespace

// The two functions starting with "__" are left out here, though handle answers them.
const std::vector<FunctionInfo>& functionList()
{
    static const std::vector<FunctionInfo> list = {
        {"ScoreOCRStart", "",
         "Scoreboard OCR: start reading the scoreboard (Value = reader name, empty = all readers; Input = the "
         "picture's input, optional)"},
        {"ScoreOCRStop", "", "Scoreboard OCR: stop reading; values stay as they are (Value = reader name, empty = all)"},
        {"ScoreOCRStartStop", "", "Scoreboard OCR: start / stop reading (Value = reader name, empty = all)"},
        {"ScoreOCRFreeze", "",
         "Scoreboard OCR: hold the input's current picture; regions are drawn and read on it (Value = reader name, "
         "empty = all)"},
        {"ScoreOCRUnfreeze", "", "Scoreboard OCR: back to the input's live picture (Value = reader name, empty = all)"},
        {"ScoreOCRFreezeOnOff", "", "Scoreboard OCR: freeze / unfreeze the picture (Value = reader name, empty = all)"},
        {"ScoreOCRSetInput", "",
         "Scoreboard OCR: read the scoreboard in another input (Input = the input, Value = reader name, empty = all)"},
    };
    return list;
}

// Never returns an empty list: having no readers at all and finding no match both throw. An empty
// or blank Value selects every reader.
std::vector<OcrReader> selectReaders(const FunctionCall& call)
{
    const std::string wanted = lowerAscii(trimBlank(call.value()));
    std::vector<OcrReader> readers = loadReaders();
    if (readers.empty())
        throw ApiError("No Scoreboard OCR reader: add one in Tools \u25B8 Scoreboard OCR");
    if (wanted.empty())
        return readers;
    // Names are compared without case and with the blanks around Value trimmed, so " Main " finds
    // "main"; an id must equal Value as given. Readers sharing a name are all selected.
    std::erase_if(readers, [&](const OcrReader& reader) {
        return lowerAscii(reader.name) != wanted && reader.id != call.value();
    });
    if (readers.empty())
        throw ApiError("Scoreboard OCR reader not found: " + call.value());
    return readers;
}

bool handle(const std::string& name, const FunctionCall& call)
{
    // Throwing is how the document reaches the caller; this is not a failure.
    if (name == "__ScoreOCRState")
        throw ApiError(statusJson());
    if (name == "__ScoreOCRReadFile") {
        // The picture is read and recognised beside the GUI thread; the
        // result is the call's answer, as a refusal (which scripts read).
        answerBeside([value = call.value(), folder = ocrFolder()]() -> std::string {
            throw ApiError(readFileResult(value, folder));
        });
        return true;
    }
    if (!name.starts_with("ScoreOCR"))
        return false;
    if (name == "ScoreOCRSetInput") {
        // The input is resolved before anything is changed, so an unknown one leaves all readers
        // where they were.
        const std::string input = requiredInput(call);
        moveReaders(selectReaders(call), input);
        return true;
    }
    const auto row = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                  [&](const SwitchRow& r) { return name == r.name; });
    if (row == std::end(kSwitches))
        return false;
    const std::vector<OcrReader> readers = selectReaders(call);
    // Input matters only to the running switches; the freezing ones ignore it. The move comes
    // before the switch, so a reader is started on its new input.
    if (!row->freeze && !call.input().empty())
        moveReaders(readers, requiredInput(call));
    const bool anyOn = std::any_of(readers.begin(), readers.end(), [&](const OcrReader& reader) {
        return row->freeze ? isFrozen(reader.id) : reader.running;
    });
    // A toggle treats the selection as one: with one reader running and another stopped, anyOn is
    // true and both are stopped, and the next call starts both.
    const bool on = row->action == Switch::On || (row->action == Switch::Toggle && !anyOn);
    for (const OcrReader& reader : readers) {
        if (row->freeze)
            setFrozen(reader.id, on);
        else
            setRunning(reader.id, on);
    }
    return true;
}

}  // namespace kvn::ocr
