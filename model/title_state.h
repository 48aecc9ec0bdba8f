#pragma once
// The title state of a title input ("gt"): its template, editable fields,
// presets and countdown.
#include "model/json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

// The longest text a title field takes, from a title file's text layer or
// through "SetText": a title is compared, drawn and sent to every API
// caller whenever it changes, and no title shows more.
inline constexpr std::size_t kMostTitleTextBytes = std::size_t(64) << 10;
// The most layers a title document holds, each a field of its inputs: each
// costs the frame clock and the drawing at every change, and a real title
// has tens.
inline constexpr std::size_t kMostTitleLayers = 1000;

// A pull binding of a title field to a data-source cell.
struct DataSourceBinding {
    std::string id;      // the data source's "id"
    std::string table;   // missing table: the selected one
    std::string row;     // from 1; empty or "Selected": the selected row
    std::string column;  // empty or "Auto": the first column
    std::string format;  // "{0}" stands for the cell; empty: "{0}"

    bool operator==(const DataSourceBinding&) const = default;
};
KVN_DECLARE_RECORD(DataSourceBinding);

struct TitleField {
    std::string name;
    std::string type = "Text";  // Text, Image, Color
    std::string value;
    bool visible = true;
    // Style overrides; unset: the template's own.
    std::optional<std::string> colour;
    std::optional<std::string> font;
    std::optional<double> fontSize;
    std::optional<std::string> fontWeight;
    std::optional<std::string> fontStyle;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<double> lineSpacing;
    std::optional<DataSourceBinding> dataSource;

    bool operator==(const TitleField&) const = default;
};
KVN_DECLARE_RECORD(TitleField);

// Times are milliseconds of the engine clock.
struct TitleCountdown {
    double duration = 0;
    std::string stopTime;  // "hh:mm:ss"; empty or "00:00:00": not used
    std::string format = "mm:ss";
    bool reverse = false;  // count up
    bool displayZeroWhenStopped = false;
    bool running = false;
    bool paused = false;
    double startedAt = 0;
    double elapsed = 0;
    double warnSeconds = 0;
    double blinkSeconds = 0;
    std::string warnColour = "#FFB300";
    std::string blinkColour = "#FF3B30";
    std::string atZero = "Stop at Zero";  // Stop at Zero, Count Negative, Blink, Count Negative + Blink

    bool operator==(const TitleCountdown&) const = default;
};
KVN_DECLARE_RECORD(TitleCountdown);

struct TitleState {
    std::string templateId;
    std::vector<TitleField> fields;
    std::vector<std::string> presets;  // each a JSON object text: field name -> value
    int selectedPreset = 0;
    TitleCountdown countdown;
    double tickerSpeed = 3.0;
    bool animating = false;
    bool renderPaused = false;

    bool operator==(const TitleState&) const = default;
};
KVN_DECLARE_RECORD(TitleState);

}  // namespace kvn
