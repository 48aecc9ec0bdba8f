// What the Data Sources window says of a reader's data source "ocr-" + id,
// and which of its empty cells leave bound title fields as they are.
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/scoreocr.h"

#include "model/data_source.h"
#include "titles/datasources/data_sources.h"

#include <algorithm>

namespace kvn::ocr {

FedSourceNote ocrSourceNote(const DataSource& source)
{
    const std::string prefix = "ocr-";
    const std::string id = source.id.starts_with(prefix) ? source.id.substr(prefix.size()) : std::string();
    const std::vector<OcrReader> readers = loadReaders();
    const auto reader = std::find_if(readers.begin(), readers.end(), [&](const OcrReader& r) { return r.id == id; });
    if (id.empty() || reader == readers.end())
        return {.text = "Scoreboard OCR"};
    if (!reader->running)
        return {.text = "Scoreboard OCR is stopped: values are not updated (Start here or in Tools \u25B8 Scoreboard OCR)",
                .attention = true,
                .actionLabel = "Start",
                .action = [id] { setRunning(id, true); },
                .holdEmpty = [](const std::string&) { return true; }};
    // An empty cell clears bound titles only once its region has an
    // accepted value while the reader runs (a blank board).
    return {.text = "Scoreboard OCR \u00B7 reading: values are published",
            .holdEmpty = [id](const std::string& column) {
                const std::vector<OcrReader> now = loadReaders();
                const auto r = std::find_if(now.begin(), now.end(), [&](const OcrReader& x) { return x.id == id; });
                if (r == now.end())
                    return true;
                const std::vector<std::string> columns = columnNames(*r);
                const auto at = std::find(columns.begin(), columns.end(), column);
                if (at == columns.end())
                    return true;
                const OcrRegion& region = r->regions[std::size_t(at - columns.begin())];
                return runtime().runs[id].acceptedRegions.count(region.id) == 0;
            }};
}

}  // namespace kvn::ocr
