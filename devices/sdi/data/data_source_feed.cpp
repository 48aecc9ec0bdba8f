/*
 * Builds a table with one row for each DeckLink input plus a final row for the output, and hands
 * it to a feed callback when its content changes. Names and options are collected from the store
 * first; the signal cells are then filled from the input records under inputsMutex. The rows,
 * serialized as JSON, are compared with those last handed over, so an unchanged table isn't sent
 * again.
 */
#include "devices/sdi/data/data_source_feed.h"
#include "devices/sdi/data/clean_text.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/tile_badges.h"
#include "model/data_source.h"
#include "model/store.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

// The table's columns, in order.
enum FeedColumn : std::size_t {
    kColInput,
    kColTimecode,
    kColCc1,
    kColService1,
    kColTeletext,
    kColAfd,
    kColScte104,
    kColTally,
    kColCamRec,
    // Not a column but their number, which sizes the rows; it has to match the list in
    // dataSourceColumns, in the same order.
    kColumns
};

// Anything other than an object with a string "text" gives an empty cell, not an exception.
std::string textOf(const JsonValue& value)
{
    const Json& j = value.get();
    if (!j.is_object())
        return {};
    const auto text = j.find("text");
    return text != j.end() && text->is_string() ? text->get<std::string>() : std::string();
}

// The cells a record gives; the caller holds inputsMutex.
void fillRow(std::vector<std::string>& row, const InputRecord& r, const std::string& camRecFrom, double now)
{
    // Without a current timecode the cell stays empty, as rows start out with empty strings.
    if (const TimecodeEntry* current = currentTimecode(r, now))
        row[kColTimecode] = timecodeText(current->timecode);
    row[kColCc1] = cea608Text(r.captions, 1);
    row[kColService1] = serviceText(r.captions, 1);
    row[kColTeletext] = r.teletext.pageText(0);
    row[kColAfd] = textOf(r.afd);
    if (!r.scte104Events.empty())
        row[kColScte104] = textOf(r.scte104Events.back());
    row[kColTally] = textOf(r.tally);
    if (isCamRecording(r, camRecFrom, now))
        row[kColCamRec] = "REC";
}

}  // namespace

const std::vector<std::string>& dataSourceColumns()
{
    static const std::vector<std::string> columns{"Input", "Timecode", "Captions CC1", "Captions 708", "Teletext",
                                                  "AFD",   "SCTE-104", "Tally",        "Cam Rec"};
    return columns;
}

DataTable dataSourceTable(const Store& store, double fps)
{
    DataTable table{"SDI", dataSourceColumns(), {}};
    struct Wanted {
        std::string key;
        std::string camRecFrom;
    };
    // Runs parallel to table.rows: wanted[i] describes row i. The output row is added only after
    // the rows are filled, so the indices agree.
    std::vector<Wanted> wanted;
    for (const InputState& input : store.state.inputs) {
        if (input.type != "DeckLink")
            continue;
        std::vector<std::string> row(kColumns);
        row[kColInput] = std::to_string(input.number) + " " + input.title;
        table.rows.push_back(std::move(row));
        wanted.push_back({input.key, tileOptions(store, input.key).camRecFrom});
    }
    {
        // One reading of the clock serves all rows, so they are judged at the same moment.
        const double now = steadyNowMs();
        const std::lock_guard lock(inputsMutex);
        // An input without a record keeps its row, with just the number and title filled in.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (const auto it = inputs.find(wanted[i].key); it != inputs.end())
                fillRow(table.rows[i], it->second, wanted[i].camRecFrom, now);
    }
    // Done after the lock is released. Signal texts can hold damaged bytes, and the JSON dump in
    // publish throws on malformed UTF-8.
    for (std::vector<std::string>& row : table.rows)
        for (std::size_t c = kColTimecode; c < kColumns; ++c)
            row[c] = cleanText(row[c]);
    std::vector<std::string> output(kColumns);
    output[kColInput] = "Output";
    output[kColTimecode] = outputTimecodeText(fps);
    table.rows.push_back(std::move(output));
    return table;
}

bool DataSourceFeed::publish(const Store& store, double fps, const Feed& feed)
{
    const auto& inputs = store.state.inputs;
    const auto& sources = store.state.dataSources;
    const bool hasDeckLink =
        std::any_of(inputs.begin(), inputs.end(), [](const InputState& i) { return i.type == "DeckLink"; });
    const bool hasSource =
        std::any_of(sources.begin(), sources.end(), [](const DataSource& s) { return s.id == kDataSourceId; });
    // An existing source keeps being updated after the last DeckLink input is gone, so its old
    // rows are replaced by the output row alone.
    if (!hasDeckLink && !hasSource)
        return false;
    DataTable table = dataSourceTable(store, fps);
    std::string rows = Json(table.rows).dump();
    // With no callback, lastRows_ stays untouched, so the same rows still go out once there is
    // one.
    if (rows == lastRows_ || !feed)
        return false;
    lastRows_ = std::move(rows);
    feed(kDataSourceId, kDataSourceType, kDataSourceName, {std::move(table)});
    return true;
}

}  // namespace kvn::sdi
