// The stored readers: their JSON form, the list in the show's `ext`, and
// the naming of new readers and regions.
#include "production/scoreocr/ocr_readers.h"

#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/read_texts.h"

#include "model/json_fields.h"
#include "model/preset_ext.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/uuid.h"

#include <algorithm>
#include <cctype>

namespace kvn::ocr {

// Turns readers and regions into JSON and back, and keeps their list in the show's `ext`. Changes
// to the list follow one path: loadReaders builds a new list from the store, the change is made on
// that copy, and saveReaders writes the whole list back. Two copies loaded side by side and saved
// in turn would therefore lose the first one's change. The functions that name new readers and
// regions store nothing; their callers add the result.
KVN_RECORD(OcrRegion, id, name, x, y, w, h, kind, channel, invert, polarity, threshold, digits, skew, joinGaps,
           language, field, minConfidence, gate)

// `regions` is read by hand (the polarity rule), so it is not in the list.
struct ReaderFields {
    std::string id;
    // readerFromJson copies each of these fields over the OcrReader, so for an absent key this
    // default is the one that counts; keep it equal to the one in OcrReader.
    std::string name = "Scoreboard OCR";
    std::string input;
    double rate = 5.0;
    double textEveryMs = 1000.0;
    int stableReads = 2;
    bool running = false;
    std::string scoreboard;
    bool followClock = true;
};
KVN_RECORD(ReaderFields, id, name, input, rate, textEveryMs, stableReads, running, scoreboard, followClock)

namespace {

const char* const kExtKey = "scoreOcr";

// Returns a view into the caller's characters, valid only as long as they are; blanks alone give
// an empty view.
std::string_view trimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& regionKinds()
{
    static const std::vector<std::string> list = {"Digits", "Number", "Text"};
    return list;
}

const std::vector<std::string>& channelNames()
{
    static const std::vector<std::string> list = {"Brightest", "Luma", "Red", "Green", "Blue"};
    return list;
}

const std::vector<std::string>& polarityNames()
{
    static const std::vector<std::string> list = {"Auto", "Dark", "Light"};
    return list;
}

const std::vector<std::string>& languageNames()
{
    static const std::vector<std::string> list = {"Auto", "Russian", "English"};
    return list;
}

const std::vector<std::string>& scoreFields()
{
    static const std::vector<std::string> list = {
        "None",          "Home Score",     "Away Score",     "Clock",     "Shot Clock", "Period",
        "Home Fouls",    "Away Fouls",     "Home Timeouts",  "Away Timeouts",
        "Home Penalties", "Away Penalties", "Home Sets",      "Away Sets", "Home Name",  "Away Name",
        "Title",
    };
    return list;
}

std::string kindLabel(std::string_view kind)
{
    if (kind == "Digits")
        return "Digits (7-segment / LED / LCD)";
    if (kind == "Number")
        return "Number (printed figures)";
    return "Text";
}

Json regionToJson(const OcrRegion& region)
{
    Json j;
    to_json(j, region);
    return j;
}

OcrRegion regionFromJson(const Json& value)
{
    OcrRegion region;
    if (!value.is_object())
        return region;
    from_json(value, region);
    // Tests for the key and not the value, since after from_json a default "Auto" cannot be told
    // from a stored one.
    if (!value.contains("polarity"))
        region.polarity = region.invert ? "Dark" : "Auto";
    return region;
}

Json readerToJson(const OcrReader& reader)
{
    // Filled by position, so the order must match the declaration of ReaderFields: swapping two
    // strings such as input and scoreboard would still compile.
    const ReaderFields fields{reader.id,         reader.name,    reader.input,      reader.rate,
                              reader.textEveryMs, reader.stableReads, reader.running, reader.scoreboard,
                              reader.followClock};
    Json j;
    to_json(j, fields);
    Json regions = Json::array();
    for (const OcrRegion& region : reader.regions)
        regions.push_back(regionToJson(region));
    j["regions"] = std::move(regions);
    return j;
}

OcrReader readerFromJson(const Json& value)
{
    OcrReader reader;
    if (!value.is_object())
        return reader;
    ReaderFields fields;
    from_json(value, fields);
    reader.id = fields.id;
    reader.name = fields.name;
    reader.input = fields.input;
    reader.rate = fields.rate;
    reader.textEveryMs = fields.textEveryMs;
    reader.stableReads = fields.stableReads;
    reader.running = fields.running;
    reader.scoreboard = fields.scoreboard;
    reader.followClock = fields.followClock;
    const auto regions = value.find("regions");
    // An element that is not an object becomes a region of defaults with an empty id, so count and
    // order stay those of the stored list.
    if (regions != value.end() && regions->is_array())
        for (const Json& element : *regions)
            reader.regions.push_back(regionFromJson(element));
    return reader;
}

std::vector<OcrReader> loadReaders()
{
    std::vector<OcrReader> readers;
    // Anything but an object with a "readers" array reads as an empty list, not as an error.
    const Json stored = presetExt(Store::instance(), kExtKey);
    if (!stored.is_object())
        return readers;
    const auto list = stored.find("readers");
    if (list == stored.end() || !list->is_array())
        return readers;
    for (const Json& element : *list)
        readers.push_back(readerFromJson(element));
    return readers;
}

void saveReaders(const std::vector<OcrReader>& readers, bool structural)
{
    Json list = Json::array();
    for (const OcrReader& reader : readers)
        list.push_back(readerToJson(reader));
    setPresetExt(Store::instance(), kExtKey, Json{{"readers", std::move(list)}}, structural);
}

void addReader(const OcrReader& reader)
{
    std::vector<OcrReader> readers = loadReaders();
    readers.push_back(reader);
    saveReaders(readers, true);
}

void updateReader(const std::string& id, const std::function<void(OcrReader&)>& change, bool structural)
{
    // The change is made on a fresh copy and reaches the store only with the save, so the callback
    // must not keep the reference it is given.
    std::vector<OcrReader> readers = loadReaders();
    for (OcrReader& reader : readers)
        if (reader.id == id)
            change(reader);
    saveReaders(readers, structural);
}

void removeReader(const std::string& id)
{
    std::vector<OcrReader> readers = loadReaders();
    std::erase_if(readers, [&](const OcrReader& reader) { return reader.id == id; });
    // The list is saved before the data source goes: Runtime::tick calls ensureTable for each
    // stored reader, which would bring the source back while this one was still listed.
    // forgetReader follows the save too, so a job that ends later finds no reader and publishes
    // nothing.
    saveReaders(readers, true);
    forgetReader(id);
    const std::string source = "ocr-" + id;
    Store::instance().patch(
        [&](ProductionState& show) {
            std::erase_if(show.dataSources, [&](const DataSource& s) { return s.id == source; });
        },
        true);
}

bool readerNameTaken(const std::vector<OcrReader>& readers, std::string_view name)
{
    const std::string wanted = lowerAscii(name);
    return std::any_of(readers.begin(), readers.end(),
                       [&](const OcrReader& reader) { return lowerAscii(reader.name) == wanted; });
}

bool regionNameTaken(const OcrReader& reader, std::string_view name)
{
    const std::string wanted = lowerAscii(name);
    return std::any_of(reader.regions.begin(), reader.regions.end(),
                       [&](const OcrRegion& region) { return lowerAscii(trimSpaces(region.name)) == wanted; });
}

OcrReader newReaderAmong(const std::vector<OcrReader>& existing)
{
    OcrReader reader;
    reader.id = makeUuid();
    const std::string base = reader.name;
    // With "Scoreboard OCR" and "scoreboard ocr 2" in the list the name becomes "Scoreboard OCR
    // 3"; each try starts from base, so numbers do not pile up.
    for (int n = 2; readerNameTaken(existing, reader.name); ++n)
        reader.name = base + " " + std::to_string(n);
    return reader;
}

OcrReader newReader()
{
    return newReaderAmong(loadReaders());
}

// Continues the number at the end of the source's name: "Score 09" gives "Score 10", "Home" gives
// "Home 2", and no source gives "Region 1". Taken numbers are passed over; as each region can
// block only one name, the loop ends.
OcrRegion newRegion(const OcrReader& reader, const std::optional<OcrRegion>& source)
{
    OcrRegion region = source.value_or(OcrRegion{});
    region.id = makeUuid();
    region.field = "None";
    region.gate = false;

    const std::string_view name = source ? trimSpaces(source->name) : std::string_view();
    std::string base = "Region ";
    long number = 0;
    if (!name.empty()) {
        std::size_t digitsStart = name.size();
        // The cast is needed because isdigit is undefined for negative values, which the bytes of
        // non-ASCII names can have as char.
        while (digitsStart > 0 && std::isdigit(static_cast<unsigned char>(name[digitsStart - 1])))
            --digitsStart;
        if (digitsStart < name.size()) {
            // At most six digits are converted, so std::stol cannot overflow; "Cam 12345678" goes
            // on from 123456 with "Cam 123457".
            number = std::stol(std::string(name.substr(digitsStart, 6)));
            base = std::string(name.substr(0, digitsStart));
        } else {
            base = std::string(name) + " ";
            number = 1;
        }
    }
    for (long n = number + 1;; ++n) {
        region.name = base + std::to_string(n);
        if (!regionNameTaken(reader, region.name))
            return region;
    }
}

}  // namespace kvn::ocr
