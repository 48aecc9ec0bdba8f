// Module "scoreocr": the hidden read-file function and the status route.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "production/scoreocr/scoreocr.h"

#include <QDir>

KVN_MODULE(87, scoreocr)

namespace kvn::ocr {

namespace {

const char* const kGroup = "Scoreboard OCR";

std::string ocrFolder()
{
    const QString folder = QDir(dataFolder()).filePath(QStringLiteral("ocr"));
    QDir().mkpath(folder);
    return folder.toStdString();
}

}  // namespace

bool handle(const std::string& name, const FunctionCall& call)
{
    if (name == "__ScoreOCRReadFile")
        throw ApiError(readFileResult(call.value(), ocrFolder()));
    return false;
}

}  // namespace kvn::ocr

void kvn_module_init_scoreocr(const kvn::ModuleContext& context)
{
    using namespace kvn;
    if (context.functions)
        context.functions->add(ocr::kGroup, {{.name = "__ScoreOCRReadFile",
                                         .params = {FunctionParam::Value},
                                         .run = [](FunctionContext& c) { ocr::handle(c.name, c.call); },
                                         .role = FunctionRole::Hidden}});
    context.httpRoutes.add({"scoreocr", [](const HttpRequest&) {
                                return HttpReply{.status = 200, .contentType = "application/json",
                                                 .body = ocr::statusJson()};
                            }});
}
