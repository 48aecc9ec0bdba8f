// The status document of the web route "scoreocr".
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/scoreocr.h"
#include "production/scoreocr/text_recognition.h"

#include "model/input_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::ocr {

namespace {

// A region with its last reading (the defaults when there is none).
Json regionStatus(const OcrRegion& region, const ReaderView* view)
{
    // Stands in when the reader has no view or the region has no result yet. It must live as long
    // as r, which may point to it until the JSON is built; its confidence of -1 then reads as
    // "none given".
    RegionReading none;
    const RegionReading* r = &none;
    if (view) {
        // Results are found by region id, not by position, so reordering a reader's regions does
        // not mix up their values.
        const auto found = view->results.find(region.id);
        if (found != view->results.end())
            r = &found->second;
    }
    return Json{
        {"id", region.id},           {"name", region.name},   {"kind", region.kind},
        {"field", region.field},     {"value", r->value},     {"raw", r->raw},
        {"confidence", r->confidence}, {"accepted", r->accepted}, {"blank", r->blank},
        {"reused", r->reused},       {"error", r->error},
    };
}

Json readerStatus(const OcrReader& reader)
{
    // An empty key is not looked up at all. With no input found, the document gives an empty key
    // and title and the number 0.
    const InputState* input = reader.input.empty() ? nullptr : Store::instance().inputByKey(reader.input);
    const auto found = runtime().views.find(reader.id);
    // Points into the run time's map and is used only within this call. It is null for a stored
    // reader that has no view yet.
    const ReaderView* view = found == runtime().views.end() ? nullptr : &found->second;
    // An array from the start, so a reader without regions gives "[]" and not "null".
    Json regions = Json::array();
    for (const OcrRegion& region : reader.regions)
        regions.push_back(regionStatus(region, view));
    // Without a view the live fields take neutral values: not frozen, zero reads and times, an
    // empty status, and the board counted as shown. The data source id is the reader id with
    // "ocr-" in front.
    return Json{
        {"id", reader.id},
        {"name", reader.name},
        {"input", input ? input->key : std::string()},
        {"inputNumber", input ? input->number : 0},
        {"inputTitle", input ? input->title : std::string()},
        {"running", reader.running},
        {"frozen", view && !view->frozen.isNull()},
        {"readsPerSecond", view ? view->readsPerSecond : 0.0},
        {"lastMs", view ? view->lastMs : 0.0},
        {"lastRecognised", view ? view->lastRecognised : 0},
        {"boardShown", view ? view->boardShown : true},
        {"status", view ? view->status : std::string()},
        {"dataSource", "ocr-" + reader.id},
        {"regions", std::move(regions)},
    };
}

}  // namespace

std::string textRecognitionNote()
{
    const std::optional<TextRecognitionStatus> text = probedTextRecognition();
    return text ? text->note : "Looking for text recognition\u2026";
}

std::string statusJson()
{
    // Kept as an optional beside the plain copy below, because only the optional tells "probe
    // still running" from "finished, nothing available"; "probing" is taken from it.
    const std::optional<TextRecognitionStatus> probed = probedTextRecognition();
    const TextRecognitionStatus text = probed.value_or(TextRecognitionStatus{});
    Json readers = Json::array();
    // Goes through the stored readers, not the running views, so stopped readers are listed too.
    for (const OcrReader& reader : loadReaders())
        readers.push_back(readerStatus(reader));
    // nlohmann turns a braced list into an object when each element is a pair that starts with a
    // string, so the inner list becomes the "textRecognition" object.
    const Json status{
        {"textRecognition",
         {{"engine", text.engine},
          {"available", text.available},
          {"russian", text.russian},
          {"note", text.note},
          {"languages", text.languages},
          {"probing", !probed}}},
        {"readers", std::move(readers)},
    };
    return status.dump();
}

}  // namespace kvn::ocr
