// Module "scoreocr": the run time, the functions and the status route.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/function_context.h"
#include "model/input_kinds.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/json.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/scoreocr.h"
#include "sources/input_menu_registry.h"
#include "titles/datasources/data_sources.h"

#include <nlohmann/json.hpp>

// Connects Scoreboard OCR to the rest of the program at start-up: it starts the recognition probe
// and the run time, then adds entries to the registries the context offers. Function calls all
// enter through one handler that tells them apart by name, while windows, menu entries, test hooks
// and the web route each get a small callback. Those callbacks capture nothing from the context,
// so they stay valid after the init function returns. The function and input menu registries may
// be absent and are checked first; the others are used directly.
KVN_MODULE(87, scoreocr)

void kvn_module_init_scoreocr(const kvn::ModuleContext& context)
{
    using namespace kvn;
    // The probe's result is fetched later through probedTextRecognition. Until it is there, the
    // status document reports "probing" as true.
    ocr::startTextRecognitionProbe();
    ocr::runtime().startUp(context.engine);
    // One callback serves the catalogued and the hidden functions alike, so each name registered
    // below must also be known to ocr::handle.
    auto step = [](FunctionContext& c) { ocr::handle(c.name, c.call); };
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        // The registered names come straight from functionList, so a new catalogue entry is
        // registered without a change here. All of them take an input and a value.
        for (const ocr::FunctionInfo& info : ocr::functionList())
            functions.push_back({.name = info.name,
                                 .category = info.category,
                                 .help = info.description,
                                 .params = {FunctionParam::Input, FunctionParam::Value},
                                 .run = step});
        // The hidden functions are added by hand because they are not in the catalogue. They take
        // only a value and carry no help text or category.
        functions.push_back(
            {.name = "__ScoreOCRState", .params = {FunctionParam::Value}, .run = step, .role = FunctionRole::Hidden});
        // It reads a picture file the caller names: this computer's own controls only.
        functions.push_back({.name = "__ScoreOCRReadFile",
                             .params = {FunctionParam::Value},
                             .run = step,
                             .role = FunctionRole::Hidden,
                             .reach = FunctionReach::LocalOnly});
        // The list is moved into the registry as a whole, so every registration has to be pushed
        // before this call.
        context.functions->add("Scoreboard OCR", std::move(functions));
    }
    // The harness stores readers as the OCR window would: a JSON list of
    // reader objects; the answer is the stored list.
    context.testHooks.add({"scoreOcrReaders", [](const std::string& arg) {
                               std::vector<ocr::OcrReader> readers;
                               const Json list = tryParseJson(arg);
                               // Any argument that is not a JSON array leaves the list empty, and
                               // that empty list is still saved. The hook can therefore clear the
                               // stored readers as well as set them.
                               if (list.is_array())
                                   for (const Json& element : list)
                                       readers.push_back(ocr::readerFromJson(element));
                               ocr::saveReaders(readers, true);
                               // Read back after saving instead of echoing the argument, so the
                               // answer shows the readers as loadReaders gives them. Starting from
                               // an array makes an empty store answer "[]" and not "null".
                               Json stored = Json::array();
                               for (const ocr::OcrReader& reader : ocr::loadReaders())
                                   stored.push_back(ocr::readerToJson(reader));
                               return stored.dump();
                           }});
    // The run time's watch counts by reader id, for the window's balance.
    context.testHooks.add({"scoreocr.viewers", [](const std::string&) {
                               // An explicit object, so that with no viewers the answer is "{}"
                               // and not "null".
                               Json counts = Json::object();
                               for (const auto& [id, count] : ocr::runtime().viewers)
                                   counts[id] = count;
                               return counts.dump();
                           }});
    // Shared by the dialog and the window list. The empty id leaves the choice of reader to the
    // window.
    const auto open = [] { ocr::openWindow(std::string()); };
    context.dialogs.add({"scoreOcr", open});
    context.windows.add({QStringLiteral("Scoreboard OCR"), open, QStringLiteral("Presenter")});
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("Scoreboard OCR\u2026"),
                                 .appliesTo = [](const InputState& input) {
                                     // Not on the boards the program draws itself.
                                     const InputRole role = inputKind(input.type).role;
                                     // An input without video offers no picture to read, so it
                                     // gets no entry.
                                     return input.hasVideo && role != InputRole::Scoreboard &&
                                            role != InputRole::Prompter;
                                 },
                                 .action = [](const std::string& key) { ocr::openOcrForInput(key); },
                                 .buildMenu = {},
                                 .inCardMenu = false});
    // The name is the type of the data sources this note function answers for, so it has to match
    // the type those sources carry.
    registerFedSource("ScoreboardOCR", &ocr::ocrSourceNote);
    // The document is built anew for each request, so a client that polls sees the current views
    // and probe state.
    context.httpRoutes.add({"scoreocr", [](const HttpRequest&) {
                                return HttpReply{.status = 200, .contentType = "application/json",
                                                 .body = ocr::statusJson()};
                            }});
}
