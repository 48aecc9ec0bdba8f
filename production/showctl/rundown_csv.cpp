// Rundown CSV files: twelve named columns, one row per segment, every
// extra step in one cell, and a thirteenth, "Stored By", when a segment
// was stored from elsewhere (model/stored_by.h): its storer's JSON, so
// that a file exported and imported again keeps the LAN's segments the
// LAN's. Written with a BOM, CR LF and quoting for spreadsheets; read with
// any of three separators, with or without a header (synonyms allowed)
// and with lenient cells.
#include "production/showctl/rundown_csv.h"

#include "app/function_catalog.h"
#include "model/bounded_file.h"
#include "model/input_state.h"
#include "model/preset_formats.h"
#include "model/production_state.h"
#include "model/secret_fields.h"
#include "model/store.h"
#include "model/stored_by.h"
#include "model/text.h"
#include "production/showctl/option_lists.h"
#include "production/showctl/rundown.h"
#include "platform/held_folder.h"
#include "production/showctl/time_texts.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvn::showctl {

namespace {

// Column positions in file order (the rows of rundownColumns).
enum CsvColumn { ColName, ColDuration, ColInput, ColTransition, ColTransitionDuration, ColOverlay, ColOverlayInput,
              ColOverlayOut, ColAutoAdvance, ColColour, ColNotes, ColSteps, ColumnCount };

// The text must be in lower case, because headerPositions lowers the cell but compares this as it
// stands.
struct Synonym {
    std::string_view text;
    CsvColumn column;
};
constexpr Synonym kSynonyms[] = {
    {"segment", ColName}, {"title", ColName}, {"planned", ColDuration}, {"auto", ColAutoAdvance}, {"color", ColColour},
};

// The colour names a Colour cell may hold beside colour texts.
struct ColourName {
    std::string_view name;
    std::string_view colour;
};
constexpr ColourName kColourNames[] = {
    {"red", "#C0392B"},  {"orange", "#D35400"}, {"yellow", "#B7950B"}, {"green", "#1E8449"},
    {"teal", "#148F77"}, {"blue", "#1F5FAD"},   {"purple", "#7D3C98"}, {"pink", "#C2185B"},
    {"grey", "#5D6D7E"}, {"gray", "#5D6D7E"},
};

// A fixed set of ASCII blanks, independent of the locale; std::isspace would be undefined for the
// negative char values that UTF-8 bytes can have.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Gives at least one part, an empty one for empty text, so parts[0] can be read without a check.
// "a||b" at '|' gives "a", "" and "b". The parts are views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<long long> wholeNumber(std::string_view text)
{
    bool ok = false;
    const long long value = QString::fromUtf8(text.data(), qsizetype(text.size())).toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

std::string colourFromCell(std::string_view cell)
{
    std::string text(trim(cell));
    // These names come before QColor's own, so "red" gives #C0392B and not #FF0000; names outside
    // the table, such as "navy", are left for QColor.
    for (const ColourName& entry : kColourNames)
        if (equalsIgnoreCase(text, entry.name))
            text = entry.colour;
    if (text.empty())
        return {};
    const QColor colour(QString::fromStdString(text));
    // A cell that is no colour gives an empty text rather than a failed import. HexRgb drops any
    // alpha, so "#80FF0000" is stored as "#FF0000".
    return colour.isValid() ? colour.name(QColor::HexRgb).toUpper().toStdString() : std::string();
}

// Maps a label or a value in any case to the stored value: "preview only" gives "Preview" and
// "transition 1" gives "Transition1". Text that matches no choice comes back trimmed.
std::string transitionFromCell(std::string_view cell)
{
    std::string text(trim(cell));
    for (const TransitionChoice& choice : transitionChoices())
        if (equalsIgnoreCase(text, choice.label) || equalsIgnoreCase(text, choice.value))
            text = choice.value;
    return text;
}

// Reads one step per line as function|input|value|delay, the form exportCsv writes. Parts missing
// at the end keep the Step defaults, so "Cut|2" has an empty value and no delay.
std::vector<Step> stepsFromCell(const Store& store, std::string_view cell)
{
    std::vector<Step> steps;
    for (const std::string_view line : split(cell, '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string_view> parts = split(line, '|');
        if (trim(parts[0]).empty())
            continue;
        Step step;
        step.function = canonicalFunctionName(trim(parts[0]));
        if (parts.size() > 1)
            step.input = inputKeyFromText(store, parts[1]);
        if (parts.size() > 2)
            step.value = std::string(parts[2]);
        if (parts.size() > 3) {
            // Text that is no whole number becomes 0. The clamp runs in long long before the
            // conversion to int, so 90000000 becomes 86400000 and -5 becomes 0.
            const long long delay = wholeNumber(trim(parts[3])).value_or(0);
            step.delay = int(std::clamp<long long>(delay, 0, kMaxStepDelayMs));
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Turns a row into a segment without refusing it: unreadable cells fall back to a default or an
// empty text, numbers out of range to the nearest limit. The position counts from 1 and names a
// segment whose name cell is blank. The caller sets id and storedBy.
Segment segmentFromRow(const Store& store, const std::array<std::string_view, ColumnCount>& cells, int position)
{
    Segment s;
    s.name = std::string(trim(cells[ColName]));
    if (s.name.empty())
        s.name = "Segment " + std::to_string(position);
    s.duration = std::min(std::max(parseDuration(cells[ColDuration]), 0.0), kMaxDurationSeconds);
    s.input = inputKeyFromText(store, cells[ColInput]);
    if (const std::string transition = transitionFromCell(cells[ColTransition]); !transition.empty())
        s.transition = transition;
    bool ok = false;
    const std::string_view ms = trim(cells[ColTransitionDuration]);
    const double transitionMs = QString::fromUtf8(ms.data(), qsizetype(ms.size())).toDouble(&ok);
    if (ok && std::isfinite(transitionMs))
        s.transitionDuration = std::clamp(transitionMs, 0.0, kMaxTransitionMs);
    // 0 means no overlay: text gives 0, and "12" is brought down to channel 8.
    s.overlay = int(std::clamp<long long>(wholeNumber(trim(cells[ColOverlay])).value_or(0), 0, 8));
    s.overlayInput = inputKeyFromText(store, cells[ColOverlayInput]);
    // overlayOut defaults to true, and parseYesNo would turn an empty cell into false.
    if (!trim(cells[ColOverlayOut]).empty())
        s.overlayOut = parseYesNo(cells[ColOverlayOut]);
    s.autoAdvance = parseYesNo(cells[ColAutoAdvance]);
    s.colour = colourFromCell(cells[ColColour]);
    s.notes = std::string(cells[ColNotes]);
    s.steps = stepsFromCell(store, cells[ColSteps]);
    return s;
}

// Each column's cell position from a header row; none when no cell of the
// row names a column (the file has no header).
std::optional<std::array<int, ColumnCount>> headerPositions(const std::vector<std::string>& row)
{
    std::array<int, ColumnCount> positions;
    positions.fill(-1);
    bool any = false;
    // One matching cell is enough to make the row a header. Cells may stand in any order, and when
    // two name the same column the later one wins.
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
        const std::string text = lower(trim(row[cell]));
        for (int column = 0; column < ColumnCount; ++column) {
            if (text == lower(rundownColumns[std::size_t(column)])) {
                positions[std::size_t(column)] = int(cell);
                any = true;
            }
        }
        for (const Synonym& synonym : kSynonyms) {
            if (text == synonym.text) {
                positions[synonym.column] = int(cell);
                any = true;
            }
        }
    }
    return any ? std::optional(positions) : std::nullopt;
}

// The column of who stored a segment from elsewhere, after the twelve.
constexpr std::string_view kStoredByColumn = "Stored By";

// Its cell's position in a header row; -1 for none.
int storedByPosition(const std::vector<std::string>& row)
{
    for (std::size_t cell = 0; cell < row.size(); ++cell)
        if (lower(trim(row[cell])) == lower(kStoredByColumn))
            return int(cell);
    return -1;
}

std::string number6(double value) { return QString::number(value, 'g', 6).toStdString(); }

}  // namespace

// Everything outside the list is no, the empty cell included, so a caller whose default is yes has
// to test for an empty cell first.
bool parseYesNo(std::string_view text)
{
    const std::string value = lower(trim(text));
    for (const std::string_view yes : {"yes", "y", "true", "1", "x", "on"})
        if (value == yes)
            return true;
    return false;
}

std::string inputRefForCsv(const Store& store, const std::string& reference)
{
    if (reference.empty())
        return {};
    const InputState* input = store.findInput(reference);
    if (!input)
        return reference;
    // A title is written only where it reads back as this input: a step's
    // cell splits at '|' and line breaks, so a title holding them (any
    // caller may name an input) would write steps of its own into the
    // file, which a later import would take as the exporter's.
    const std::string& title = input->title;
    if (title.find_first_of("|\r\n") != std::string::npos || trim(title) != title)
        return std::to_string(input->number);
    // The count includes the input itself, so 1 means the title is unique. With "Cam" and "CAM"
    // both present it is 2, and each is written as its number.
    const auto& inputs = store.state.inputs;
    const auto sameTitle = std::count_if(inputs.begin(), inputs.end(), [&](const InputState& other) {
        return QString::fromStdString(other.title).compare(QString::fromStdString(title), Qt::CaseInsensitive) == 0;
    });
    return sameTitle == 1 ? title : std::to_string(input->number);
}

// Finding no input is no error: the trimmed text is kept as the reference, and inputRefForCsv
// writes it out again while it still finds none.
std::string inputKeyFromText(const Store& store, std::string_view cell)
{
    const std::string_view text = trim(cell);
    if (text.empty())
        return {};
    if (const InputState* input = store.findInput(text))
        return input->key;
    return std::string(text);
}

std::string csvPathProblem(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isAbsolute())
        return "not a full path";
    if (!file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return "not a CSV file (.csv)";
    // Whole parts are compared, so "/shows/day..2.csv" passes and "/shows/../day.csv" does not.
    for (const QString& part : file.split(QLatin1Char('/')))
        if (part == QStringLiteral(".."))
            return "the path holds \"..\"";
    return {};
}

// Works without any rundown state, which lets RundownImportCSV run it beside the GUI thread and
// hand the rows to importRows afterwards. None means the file could not be read, with the reason
// in error when that is given.
std::optional<Rundown::CsvRows> Rundown::readCsvRows(const std::string& path, std::string* error, bool* othersFile)
{
    QString why;
    // Only regular files: a device or pipe would never end.
    const std::optional<QByteArray> bytes =
        tryReadBoundedFile(QString::fromStdString(path), kMaxCsvBytes, &why, othersFile);
    if (!bytes) {
        if (error)
            *error = why.toStdString();
        return std::nullopt;
    }
    // Bytes that are not UTF-8 become U+FFFD.
    std::string text = QString::fromUtf8(*bytes).toStdString();
    // A byte order mark left in place would become part of the first cell, and a header there
    // would no longer match.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return parseCsv(text, guessSeparator(text));
}

bool Rundown::importCsv(const std::string& path, bool append, std::string* error)
{
    const std::optional<CsvRows> rows = readCsvRows(path, error);
    return rows && importRows(*rows, append, error);
}

// Builds the whole list before touching the rundown, so a refused file leaves the segments and the
// show as they were.
bool Rundown::importRows(const CsvRows& rows, bool append, std::string* error, const StoredBy& storer)
{
    const auto fail = [error](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (rows.empty())
        return fail("The file contains no segments");
    // One row beyond the limit leaves room for a header; blank rows count here, as they are
    // dropped only later.
    if (rows.size() > std::size_t(kMostSegments) + 1)
        return fail("The file holds more than " + std::to_string(kMostSegments) + " segments");
    std::array<int, ColumnCount> positions;
    for (int column = 0; column < ColumnCount; ++column)
        positions[std::size_t(column)] = column;
    std::size_t first = 0;
    int storedAt = -1;
    if (const auto header = headerPositions(rows.front())) {
        positions = *header;
        storedAt = storedByPosition(rows.front());
        first = 1;
    }
    std::vector<Segment> read;
    for (std::size_t r = first; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (std::all_of(row.begin(), row.end(), [](const std::string& cell) { return trim(cell).empty(); }))
            continue;
        // Columns the header lacks and cells a short row lacks stay empty views, so a row with
        // three cells in a file without a header fills name, duration and input.
        std::array<std::string_view, ColumnCount> cells{};
        for (int column = 0; column < ColumnCount; ++column) {
            const int at = positions[std::size_t(column)];
            if (at >= 0 && std::size_t(at) < row.size())
                cells[std::size_t(column)] = row[std::size_t(at)];
        }
        // Numbers by segments kept, not by file row: with a blank row after the second segment, a
        // nameless next one is still "Segment 3".
        read.push_back(segmentFromRow(*env_.store, cells, int(read.size()) + 1));
        // New ids keep a file appended twice from bringing in the same identity twice.
        read.back().id = newId();
        // A reader from elsewhere is the storer of all; this user's keeps what the file says.
        read.back().storedBy =
            storer ? storer : storedByFromText(storedAt >= 0 && std::size_t(storedAt) < row.size() ? row[std::size_t(storedAt)] : "");
    }
    if (read.empty())
        return fail("The file contains no segments");
    // A replacement takes the old segments off the air while they still exist; appending skips
    // this and leaves the show running.
    if (!append)
        reset();
    edit([&](RundownData& data) {
        if (!append)
            data.segments.clear();
        data.segments.insert(data.segments.end(), std::make_move_iterator(read.begin()),
                             std::make_move_iterator(read.end()));
    });
    return true;
}

bool Rundown::exportCsv(const std::string& path, std::string* error) const
{
    return exportCsv(holdNow(QString::fromStdString(path)), path, SecretsWritten::Kept, error);
}

// Puts the whole text together in memory and writes it in one call. The path serves just for the
// error text; the target is the held file.
bool Rundown::exportCsv(const HeldFile& file, const std::string& path, SecretsWritten secrets,
                        std::string* error) const
{
    const Store& store = *env_.store;
    // One segment with a storer is enough to give every row the thirteenth column, header
    // included, so the rows keep equal length.
    const bool marked = std::any_of(data_.segments.begin(), data_.segments.end(),
                                    [](const Segment& s) { return s.storedBy.has_value(); });
    const auto row = [marked](const std::array<std::string, ColumnCount>& cells, const std::string& storer) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += (i ? "," : "") + csvField(cells[i], ',');
        if (marked)
            line += "," + csvField(storer, ',');
        return line + "\r\n";
    };
    std::array<std::string, ColumnCount> header;
    for (int column = 0; column < ColumnCount; ++column)
        header[std::size_t(column)] = std::string(rundownColumns[std::size_t(column)]);
    std::string text = "\xEF\xBB\xBF" + row(header, std::string(kStoredByColumn));
    for (const Segment& s : data_.segments) {
        std::string steps;
        for (const Step& step : s.steps) {
            const HoldsSecret holds = secrets == SecretsWritten::LeftOut ? secretValueOf(step.function) : nullptr;
            steps += (steps.empty() ? "" : "\n") + step.function + "|" + inputRefForCsv(store, step.input) + "|" +
                     (holds ? secretLeftOut(step.value, holds) : step.value) + "|" + std::to_string(step.delay);
        }
        // The cells must follow the order of CsvColumn, as the array has no names to check them
        // by. Durations are held in seconds, hence the factor for milliseconds; an overlay below 1
        // becomes an empty cell, which reads back as 0.
        text += row({s.name, durationText(s.duration * 1000), inputRefForCsv(store, s.input), s.transition,
                     number6(s.transitionDuration), s.overlay < 1 ? std::string() : std::to_string(s.overlay),
                     inputRefForCsv(store, s.overlayInput), s.overlayOut ? "Yes" : "No",
                     s.autoAdvance ? "Yes" : "No", s.colour, s.notes, steps},
                    storedByText(s.storedBy));
    }
    // 0600 lets the file's owner alone read and write it. A file without a held folder fails like
    // a failed write.
    if (!file.folder || !file.folder->writeWhole(file.name, QByteArray::fromStdString(text), 0600)) {
        if (error)
            *error = "Unable to write " + path;
        return false;
    }
    return true;
}

}  // namespace kvn::showctl
