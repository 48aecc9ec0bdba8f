// Module "scoreocr": the run time, the functions and the status route.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/scoreocr.h"

KVN_MODULE(87, scoreocr)

void kvn_module_init_scoreocr(const kvn::ModuleContext& context)
{
    using namespace kvn;
    ocr::runtime().startUp(context.engine);
    auto step = [](FunctionContext& c) { ocr::handle(c.name, c.call); };
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        for (const ocr::FunctionInfo& info : ocr::functionList())
            functions.push_back({.name = info.name,
                                 .category = info.category,
                                 .help = info.description,
                                 .params = {FunctionParam::Input, FunctionParam::Value},
                                 .run = step});
        for (const char* hidden : {"__ScoreOCRState", "__ScoreOCRReadFile"})
            functions.push_back(
                {.name = hidden, .params = {FunctionParam::Value}, .run = step, .role = FunctionRole::Hidden});
        context.functions->add("Scoreboard OCR", std::move(functions));
    }
    context.httpRoutes.add({"scoreocr", [](const HttpRequest&) {
                                return HttpReply{.status = 200, .contentType = "application/json",
                                                 .body = ocr::statusJson()};
                            }});
}
