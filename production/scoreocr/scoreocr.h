#pragma once
// Scoreboard OCR in the program: module "scoreocr" starts the run time,
// registers the functions and the web route "scoreocr" with its status
// document. GUI thread.
#include <string>
#include <vector>

namespace kvn {
struct DataSource;
struct FedSourceNote;
struct FunctionCall;
}

namespace kvn::ocr {

struct OcrReader;

struct FunctionInfo {
    std::string name;
    std::string category;  // empty: the group "Scoreboard OCR"
    std::string description;
};
// The seven catalogued functions, in catalogue order.
const std::vector<FunctionInfo>& functionList();

// The readers a call's Value names (ASCII case ignored, or an id); all for
// an empty Value. ApiError when there are none or none matches.
std::vector<OcrReader> selectReaders(const FunctionCall& call);

// True when `name` is one of the module's functions; failures, and the two
// hidden functions' JSON answers, are thrown as kvn::ApiError.
bool handle(const std::string& name, const FunctionCall& call);

// The compact status document (keys sorted): "textRecognition" and the
// stored readers.
std::string statusJson();
// The Data Sources window's note of a reader's data source (type
// "ScoreboardOCR"): running or stopped, with a Start action.
FedSourceNote ocrSourceNote(const DataSource& source);

// The "note" of the text recognition status, for the window.
std::string textRecognitionNote();

// The one Scoreboard OCR window, made on first use, on the reader with
// this id (empty: its own choice); shown, raised and activated.
void openWindow(const std::string& readerId);
// Runs the open window's status tick now (benchmarks); false without one.
bool refreshOpenWindow();
// The inputs' menu entry: the window on the last reader of that input,
// else on the only reader when it has none, else on a new reader of it.
void openOcrForInput(const std::string& inputKey);

// "__ScoreOCRReadFile": Value = "picture path|region JSON|output path"
// (the last two optional); the compact read-file result. Outputs are
// written only below `outputFolder`.
std::string readFileResult(const std::string& value, const std::string& outputFolder);

}  // namespace kvn::ocr
