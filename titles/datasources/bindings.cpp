// Moving cells into title fields (push bindings in the data source's
// options, pull bindings on the fields), moving the selected row, and
// finding a data source by the name a function's Value gives.
#include "app/startup_hooks.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/text.h"
#include "titles/datasources/data_sources.h"
#include "titles/title_kind.h"

#include <QString>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

namespace kvn {

namespace {

// One text on its way to a title field. apply gathers these first, compares them with the show and
// only then writes, so a source whose cells did not change leaves the store unpatched.
struct Update {
    std::string text;
    std::string field;
    std::string inputKey;
};

// Null when the index is negative or past the end, which covers a source without tables. The
// pointer goes into `s.tables` and holds only while that vector stays as it is.
const DataTable* selectedTable(const DataSource& s)
{
    return s.selectedTable >= 0 && std::size_t(s.selectedTable) < s.tables.size()
               ? &s.tables[std::size_t(s.selectedTable)]
               : nullptr;
}

// A row may be shorter than the column list; its absent cells read as empty.
std::string cellAt(const std::vector<std::string>& row, std::size_t column)
{
    return column < row.size() ? row[column] : std::string();
}

// Reads the bindings kept in the options: the key is kBindPrefix, the input's key, a bar and the
// field's name, and the value is the column's name. Without a selected table, or with the selected
// row outside it, nothing is pushed and the fields keep their text.
void pushUpdates(const DataSource& s, const FedSourceNote& note, std::vector<Update>& out)
{
    const DataTable* table = selectedTable(s);
    if (!table || s.selectedRow < 0 || std::size_t(s.selectedRow) >= table->rows.size())
        return;
    const auto& row = table->rows[std::size_t(s.selectedRow)];
    for (const auto& [key, value] : s.options.object().items()) {
        if (!key.starts_with(kBindPrefix) || !value.is_string())
            continue;
        // The first bar after the prefix splits the key, so a field name may hold a bar but an
        // input key may not.
        const std::size_t bar = key.find('|', kBindPrefix.size());
        if (bar == std::string::npos)
            continue;
        const std::string& column = value.get_ref<const std::string&>();
        const auto at = std::find(table->columns.begin(), table->columns.end(), column);
        // A column the table no longer has leaves the field alone instead of blanking it.
        if (at == table->columns.end())
            continue;
        std::string cell = cellAt(row, std::size_t(at - table->columns.begin()));
        // Where the note asks to hold this column, an empty cell makes no update and the field
        // keeps its last text.
        if (cell.empty() && note.holdEmpty && note.holdEmpty(column))
            continue;
        out.push_back({std::move(cell), key.substr(bar + 1), key.substr(kBindPrefix.size(), bar - kBindPrefix.size())});
    }
}

// Reads the digits at the start and ignores what follows: "12abc" gives 12, "-3" gives -3. `any`
// tells a real 0 from a text without a number, such as "abc".
long long leadingNumber(const std::string& text, bool& any)
{
    std::size_t i = 0;
    // The increment steps over either sign, but only a minus makes the result negative.
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') && text[i++] == '-';
    long long value = 0;
    any = false;
    // The bound is tested before each digit is added, so the value stops at 9999999999 at most and
    // cannot overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000; ++i, any = true)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Resolves one field's own binding to its text. No value means "leave the field as it is", while
// an empty string is a real result that clears it.
std::optional<std::string> pullText(const DataSource& s, const DataSourceBinding& b, const FedSourceNote& note)
{
    // The selected table stands when the binding's table name matches none.
    const DataTable* table = selectedTable(s);
    for (const DataTable& t : s.tables)
        if (t.name == b.table)
            table = &t;  // the last of that name
    if (!table)
        return std::nullopt;
    // Row numbers in a binding count from 1: "3" reads index 2, while "0", "-5" and a text without
    // a number all read the first row. An empty row or "Selected" follows the source's selection.
    long long row = s.selectedRow;
    if (!b.row.empty() && b.row != "Selected") {
        bool any = false;
        const long long number = leadingNumber(b.row, any);
        row = any ? std::max(number - 1, 0LL) : 0;
    }
    if (row < 0 || std::size_t(row) >= table->rows.size())
        return std::nullopt;
    // Empty and "Auto" both mean the first column.
    std::size_t column = 0;
    if (!b.column.empty() && b.column != "Auto") {
        const auto at = std::find(table->columns.begin(), table->columns.end(), b.column);
        if (at == table->columns.end())
            return std::nullopt;
        column = std::size_t(at - table->columns.begin());
    }
    const std::string cell = cellAt(table->rows[std::size_t(row)], column);
    // The index is checked again because a table may have rows but no column names, and then there
    // is no name to ask the note about.
    if (cell.empty() && column < table->columns.size() && note.holdEmpty && note.holdEmpty(table->columns[column]))
        return std::nullopt;
    std::string text = b.format.empty() ? "{0}" : b.format;
    // The search goes on after the inserted cell, so a cell that itself holds "{0}" is not
    // expanded again, which would never end. With the format "Score: {0}" and the cell "7" the
    // field gets "Score: 7".
    for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + cell.size()))
        text.replace(at, 3, cell);
    return text;
}

bool changesSomething(const Store& store, const std::vector<Update>& updates)
{
    // The map's keys are views of the inputs' own key strings, so it must not outlive this read of
    // the store.
    std::unordered_map<std::string_view, const InputState*> inputs;
    for (const InputState& input : store.state.inputs)
        if (input.gt)
            inputs.emplace(input.key, &input);
    for (const Update& u : updates)
        if (const auto it = inputs.find(u.inputKey); it != inputs.end())
            for (const TitleField& f : it->second->gt->fields)
                if (f.name == u.field && f.value != u.text)
                    return true;
    return false;
}

// A data source or table name as function values find it: without the
// spaces around it (spaces only) and ASCII-lowered.
std::string normalised(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return lower(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Unlike normalised, this strips all kinds of white space at the ends and lowers letters beyond
// ASCII too.
std::string trimmedLower(const QString& text) { return text.trimmed().toLower().toStdString(); }

}  // namespace

// Push bindings are gathered before the fields' own bindings and written in that order, so a field
// bound both ways ends with the text its own binding gives.
void DataSources::apply(const std::string& id)
{
    const DataSource* source = find(id);
    if (!source)
        return;
    const FedSourceNote note = fedSourceNote(*source);
    std::vector<Update> updates;
    pushUpdates(*source, note, updates);
    for (const InputState& input : store_.state.inputs) {
        if (!input.gt)
            continue;
        for (const TitleField& f : input.gt->fields)
            if (f.dataSource && f.dataSource->id == source->id)
                if (auto text = pullText(*source, *f.dataSource, note))
                    updates.push_back({std::move(*text), f.name, input.key});
    }
    if (!changesSomething(store_, updates))
        return;
    store_.patch(
        [&](ProductionState&) {
            // Inputs are looked up again by key here; the updates carry strings, not pointers into
            // the state.
            for (const Update& u : updates)
                if (InputState* input = store_.inputByKey(u.inputKey); input && input->gt)
                    for (TitleField& f : input->gt->fields)
                        if (f.name == u.field)
                            f.value = u.text;
        },
        true);
}

// Only the lower end is clamped. A row past the table's end is stored as given, and apply then
// finds no cell for what follows the selection.
void DataSources::select(const std::string& id, int row)
{
    edit(id, [&](DataSource& s) { s.selectedRow = std::max(row, 0); }, false);
    apply(id);
}

// Moves the selection by `delta` and applies it. An empty or missing table leaves the selected row
// unchanged.
void DataSources::step(const std::string& id, int delta)
{
    edit(
        id,
        [&](DataSource& s) {
            const DataTable* table = selectedTable(s);
            if (!table || table->rows.empty())
                return;
            const long long rows = (long long)table->rows.size();
            // Added in 64 bits so that a large delta cannot overflow an int.
            long long r = (long long)s.selectedRow + delta;
            // Looping lands on the first or last row however far the step went past the end: with
            // 5 rows, row 3 plus 4 gives 7 and so row 0, not 2. Without loop it stops at row 4.
            if (r >= rows)
                r = s.loop ? 0 : rows - 1;
            else if (r < 0)
                r = s.loop ? rows - 1 : 0;
            s.selectedRow = int(r);
        },
        false);
    apply(id);
}

// Takes "name" or "name,table", and ignores what follows a second comma: "Scores, Home, x" looks
// for "scores" and its table "home". This is more than a lookup: a table named here becomes the
// source's selected one.
const DataSource* DataSources::byNameTable(const std::string& value)
{
    const std::size_t comma = value.find(',');
    const std::string name = normalised(value.substr(0, comma));
    std::string table;
    if (comma != std::string::npos) {
        const std::string rest = value.substr(comma + 1);
        table = normalised(rest.substr(0, rest.find(',')));
    }
    const DataSource* found = nullptr;
    for (const DataSource& s : store_.state.dataSources)
        if (normalised(s.name) == name) {
            found = &s;
            break;
        }
    if (!found || table.empty())
        return found;
    for (std::size_t i = 0; i < found->tables.size(); ++i)
        if (normalised(found->tables[i].name) == table) {
            // No edit when the table is already selected.
            if (int(i) == found->selectedTable)
                return found;
            // The id is copied and the source looked up afresh, so that nothing relies on `found`
            // once the edit has run.
            const std::string id = found->id;
            edit(id, [&](DataSource& s) { s.selectedTable = int(i); }, false);
            return find(id);
        }
    // An unknown table name still gives the source, with its selection untouched.
    return found;
}

// Adds push bindings for title fields whose name equals a column of the selected table. Colour
// fields are passed over, and a push binding this source already has for a field stays.
void DataSources::matchNames(const std::string& id)
{
    const DataSource* source = find(id);
    const DataTable* table = source ? selectedTable(*source) : nullptr;
    if (!table)
        return;
    // Maps the lowered name to the column's own spelling, which the binding must store because
    // pushUpdates compares names exactly. Of columns that differ only in case or outer spaces, the
    // last one counts.
    std::map<std::string, std::string> columns;
    for (const std::string& c : table->columns)
        columns[trimmedLower(QString::fromStdString(c))] = c;
    std::vector<std::pair<std::string, std::string>> pairs;
    const Json& options = source->options.object();
    for (const InputState& input : store_.state.inputs) {
        if (input.type != kTitleType || !input.gt)
            continue;
        for (const TitleField& f : input.gt->fields) {
            if (f.type == "Color")
                continue;
            const std::string key = std::string(kBindPrefix) + input.key + "|" + f.name;
            if (options.contains(key))
                continue;
            QString name = QString::fromStdString(f.name);
            // The part after the last dot does not count: "Name.Text" matches the column "name". A
            // dot in first place is no separator, so ".Text" stays whole.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot > 0)
                name.truncate(dot);
            if (const auto it = columns.find(trimmedLower(name)); it != columns.end())
                pairs.emplace_back(key, it->second);
        }
    }
    if (pairs.empty()) {
        requestToast(QStringLiteral("No unbound Title field has the name of a column"), 2500);
        return;
    }
    edit(
        id,
        [&](DataSource& s) {
            Json& o = s.options.editObject();
            for (const auto& [key, column] : pairs)
                o[key] = column;
        },
        true);
    apply(id);
    requestToast(QStringLiteral("Bound %1 field%2 by name")
                     .arg(pairs.size())
                     .arg(pairs.size() == 1 ? QString() : QStringLiteral("s")),
                 2500);
}

// The set makes a source that feeds several of the input's fields refresh once. The ids are copied
// out first, so no loop over the state is under way while refresh runs.
void DataSources::refreshInput(const std::string& inputKey)
{
    std::set<std::string> ids;
    if (const InputState* input = store_.inputByKey(inputKey); input && input->gt)
        for (const TitleField& f : input->gt->fields)
            if (f.dataSource && !f.dataSource->id.empty())
                ids.insert(f.dataSource->id);
    // The closing bar belongs to the prefix: without it the key "1" would also match bindings of
    // input "12".
    const std::string prefix = std::string(kBindPrefix) + inputKey + "|";
    for (const DataSource& s : store_.state.dataSources)
        for (const auto& [key, value] : s.options.object().items())
            if (key.starts_with(prefix)) {
                ids.insert(s.id);
                break;
            }
    for (const std::string& id : ids)
        refresh(id);
}

}  // namespace kvn
