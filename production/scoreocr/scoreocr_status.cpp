// The status document of the web route "scoreocr".
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/scoreocr.h"
#include "production/scoreocr/text_recognition.h"

#include "model/input_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::ocr {

namespace {

// A region of a reader the run time has not read yet.
Json unreadRegion(const OcrRegion& region)
{
    return Json{
        {"id", region.id},     {"name", region.name}, {"kind", region.kind},   {"field", region.field},
        {"value", ""},         {"raw", ""},           {"confidence", -1.0},    {"accepted", false},
        {"blank", false},      {"reused", false},     {"error", ""},
    };
}

Json readerStatus(const OcrReader& reader)
{
    const InputState* input = reader.input.empty() ? nullptr : Store::instance().inputByKey(reader.input);
    Json regions = Json::array();
    for (const OcrRegion& region : reader.regions)
        regions.push_back(unreadRegion(region));
    return Json{
        {"id", reader.id},
        {"name", reader.name},
        {"input", input ? input->key : std::string()},
        {"inputNumber", input ? input->number : 0},
        {"inputTitle", input ? input->title : std::string()},
        {"running", reader.running},
        {"frozen", false},
        {"readsPerSecond", 0.0},
        {"lastMs", 0.0},
        {"lastRecognised", 0},
        {"boardShown", true},
        {"status", ""},
        {"dataSource", "ocr-" + reader.id},
        {"regions", std::move(regions)},
    };
}

}  // namespace

std::string textRecognitionNote()
{
    return textRecognitionStatus().note;
}

std::string statusJson()
{
    const TextRecognitionStatus& text = textRecognitionStatus();
    Json readers = Json::array();
    for (const OcrReader& reader : loadReaders())
        readers.push_back(readerStatus(reader));
    const Json status{
        {"textRecognition",
         {{"engine", text.engine},
          {"available", text.available},
          {"russian", text.russian},
          {"note", text.note},
          {"languages", text.languages}}},
        {"readers", std::move(readers)},
    };
    return status.dump();
}

}  // namespace kvn::ocr
