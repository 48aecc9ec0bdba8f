#pragma once
// Scoreboard OCR readers and their regions: which input's picture is read,
// which rectangles of it, how, how often and where the values go. They live
// in the show's `ext` under "scoreOcr" (saved with presets); nothing keeps a
// copy: every user loads the list afresh and changes it only through the
// operations here. GUI thread (the store's rule); worker threads get copies.
#include "model/json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::ocr {

struct OcrRegion {
    std::string id;    // stable within its reader; newRegion gives a UUID
    std::string name;  // also the region's column in the reader's data source
    double x = 0.4;    // left, top, width, height: fractions of the picture
    double y = 0.4;
    double w = 0.2;
    double h = 0.1;
    std::string kind = "Digits";        // regionKinds
    std::string channel = "Brightest";  // channelNames
    bool invert = false;                // true exactly when polarity is "Dark"
    std::string polarity = "Auto";      // "Auto", "Dark", "Light"
    int threshold = 0;                  // 0 or less: found in every read
    int digits = 0;                     // Digits: the rightmost ones read; 0 = all
    double skew = 0.0;                  // Digits: degrees, + when the tops lean right
    int joinGaps = -1;                  // Digits: negative = automatic
    std::string language = "Auto";      // languageNames
    std::string field = "None";         // scoreFields
    double minConfidence = 0.5;
    bool gate = false;  // board check: while it does not read, nothing is published
};

struct OcrReader {
    std::string id;  // the data source is "ocr-" + id
    std::string name = "Scoreboard OCR";
    std::string input;  // key of the input read; empty = none chosen
    std::vector<OcrRegion> regions;
    double rate = 5.0;           // reads per second while running
    double textEveryMs = 1000.0;  // refresh of text reads on an unchanged picture
    int stableReads = 2;
    bool running = false;
    std::string scoreboard;  // empty = the first Scoreboard input
    bool followClock = true;
};

// The value lists, in the order the window offers them.
const std::vector<std::string>& regionKinds();
const std::vector<std::string>& channelNames();
const std::vector<std::string>& polarityNames();
const std::vector<std::string>& languageNames();
const std::vector<std::string>& scoreFields();

// "Digits (7-segment / LED / LCD)", "Number (printed figures)", else "Text".
std::string kindLabel(std::string_view kind);

// JSON form: every key of the record; reading keeps the default of a key
// that is absent or of another type, and a region without "polarity" takes
// "Dark" from "invert": true, else "Auto".
Json readerToJson(const OcrReader& reader);
OcrReader readerFromJson(const Json& value);
Json regionToJson(const OcrRegion& region);
OcrRegion regionFromJson(const Json& value);

std::vector<OcrReader> loadReaders();
// Replaces "scoreOcr" with {"readers": [...]} in one store patch.
void saveReaders(const std::vector<OcrReader>& readers, bool structural);
void addReader(const OcrReader& reader);
// Runs `change` on every reader with exactly this id, then saves (also when
// none matched).
void updateReader(const std::string& id, const std::function<void(OcrReader&)>& change, bool structural);
// Erases the reader and its data source "ocr-" + id.
void removeReader(const std::string& id);

// A reader with the defaults, a fresh id and the first free name of
// "Scoreboard OCR", "Scoreboard OCR 2", ... on the stored list; not stored.
OcrReader newReader();
OcrReader newReaderAmong(const std::vector<OcrReader>& existing);
// A region (a copy of `source` when given) with a fresh id, field "None",
// gate off and the next free numbered name; not added.
OcrRegion newRegion(const OcrReader& reader, const std::optional<OcrRegion>& source = std::nullopt);

// Names compared after ASCII lower-casing (region names trimmed of spaces
// and tabs).
bool readerNameTaken(const std::vector<OcrReader>& readers, std::string_view name);
bool regionNameTaken(const OcrReader& reader, std::string_view name);

}  // namespace kvn::ocr
