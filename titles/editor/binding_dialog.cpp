// The Title Editor's data-source binding dialog and the rules behind it.
#include "titles/editor/binding_dialog.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/editor/title_fields.h"
#include "ui/kit/buttons.h"
#include "ui/main/window_glue.h"
#include "ui/windows/window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <tuple>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Limits the row numbers that the dialog lists; cellText itself accepts a higher number if the
// table has that row.
constexpr int kMostRows = 500;

// The pointer leads into the show's own list, so it holds only until that list changes.
const InputState* inputOf(const ProductionState& show, const std::string& key)
{
    for (const InputState& in : show.inputs)
        if (in.key == key)
            return &in;
    return nullptr;
}

// Names the entry in a source's options that records which column feeds a field. With input "k1"
// and field "Score" the key ends in "k1|Score", so fields of the same name in two titles stay
// apart.
std::string bindKey(const std::string& inputKey, const std::string& field)
{
    return std::string(kBindPrefix) + inputKey + "|" + field;
}

}  // namespace

// Looks the id up again at each call instead of keeping a pointer, so a source removed in the
// meantime simply gives null.
const DataSource* BindingChoice::source(const ProductionState& show) const
{
    for (const DataSource& s : show.dataSources)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Tries the table with the stored name, then the one selected in the source, then the first. A
// renamed table therefore falls back to another one, and null is left for a missing source or one
// without tables.
const DataTable* BindingChoice::resolveTable(const ProductionState& show) const
{
    const DataSource* s = source(show);
    if (!s || s->tables.empty())
        return nullptr;
    for (const DataTable& t : s->tables)
        if (t.name == table)
            return &t;
    if (s->selectedTable >= 0 && s->selectedTable < int(s->tables.size()))
        return &s->tables[std::size_t(s->selectedTable)];
    return &s->tables.front();
}

// Keeps the order of the title's fields, because resolveColumn uses a name's position in this list
// to match a column.
std::vector<std::string> BindingChoice::sameTypeFields(const ProductionState& show) const
{
    std::vector<std::string> names;
    if (const InputState* in = inputOf(show, inputKey); in && in->gt)
        for (const TitleField& f : in->gt->fields)
            if (f.type == fieldType)
                names.push_back(f.name);
    return names;
}

std::string BindingChoice::resolveColumn(const ProductionState& show, const std::string& field) const
{
    const DataTable* t = resolveTable(show);
    if (!t)
        return {};
    // A chosen column counts only for a single field. With applyToAll each field is matched by
    // itself, since one shared column would give them all the same text. The chosen name is not
    // checked here; cellText gives an empty text when the table lacks it.
    if (column != "Auto" && !applyToAll)
        return column;
    const std::vector<std::string> names = sameTypeFields(show);
    const auto at = std::find(names.begin(), names.end(), field);
    // Passes the name as well as the position: among the fields "Title", "Subtitle" and "Score",
    // "Score" passes 2. A field that is not in the list passes 0.
    return matchColumn(t->columns, field, at == names.end() ? 0 : int(at - names.begin()));
}

std::string BindingChoice::cellText(const ProductionState& show, const std::string& columnName) const
{
    const DataTable* t = resolveTable(show);
    if (!t)
        return {};
    const auto c = std::find(t->columns.begin(), t->columns.end(), columnName);
    if (c == t->columns.end())
        return {};
    int r = 0;
    if (row == "Selected") {
        const DataSource* s = source(show);
        r = s ? s->selectedRow : 0;
    } else {
        bool ok = false;
        // Rows are counted from 1 in the choice and from 0 in the table, so "3" reads index 2.
        // Text that is no number, and numbers below 1, read the first row.
        r = QString::fromStdString(row).toInt(&ok) - 1;
        if (!ok || r < 0)
            r = 0;
    }
    const auto ci = std::size_t(c - t->columns.begin());
    // A row may hold fewer cells than the table has columns, so the column is checked against the
    // row itself. This also catches a selected row that is negative or past the end.
    if (r < 0 || r >= int(t->rows.size()) || ci >= t->rows[std::size_t(r)].size())
        return {};
    return t->rows[std::size_t(r)][ci];
}

std::string BindingChoice::applyFormat(const std::string& cell) const
{
    const std::string pattern = format.empty() ? std::string("{0}") : format;
    std::string out;
    // Goes through the pattern once and never scans inserted text again, so a cell that itself
    // contains "{0}" is copied as it is. "Score: {0}" with the cell "12" gives "Score: 12", and
    // other braces stay as written.
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            out += cell;
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

// Works in three steps: plan a column and value for each target field, erase the old option
// entries of those fields, then set the bindings and new entries. The plan is finished before the
// first change, so each value is worked out from the show as it was.
void BindingChoice::write(ProductionState& show) const
{
    const std::vector<std::string> targets = applyToAll ? sameTypeFields(show) : std::vector<std::string>{fieldName};
    const DataSource* s = source(show);
    const DataTable* t = resolveTable(show);
    const std::string tableName = t ? t->name : std::string();
    // Compares addresses, so this is true only when the resolved table is the very one the source
    // has selected. A binding to another table gets no option entry further down.
    const bool selectedTable =
        s && t && s->selectedTable >= 0 && s->selectedTable < int(s->tables.size()) && &s->tables[std::size_t(s->selectedTable)] == t;
    struct Target {
        std::string name, column, value;
        bool waits = false;
    };
    std::vector<Target> plan;
    for (const std::string& name : targets) {
        Target p{name, resolveColumn(show, name), {}, false};
        const std::string cell = cellText(show, p.column);
        // With an empty cell in a column that fedSourceAccepts approves, the field is bound but
        // keeps its present value instead of being overwritten with the formatted empty cell.
        p.waits = s && cell.empty() && fedSourceAccepts(*s, p.column);
        p.value = applyFormat(cell);
        plan.push_back(std::move(p));
    }
    const std::string sourceId = s ? s->id : std::string();
    // Goes through all sources, not just the chosen one, because the field may have been bound to
    // a different source before and its entry there would remain.
    for (DataSource& d : show.dataSources)
        if (d.options.isObject())
            for (const Target& p : plan)
                d.options.editObject().erase(bindKey(inputKey, p.name));
    InputState* in = nullptr;
    for (InputState& i : show.inputs)
        if (i.key == inputKey)
            in = &i;
    if (!in || !in->gt)
        return;
    for (const Target& p : plan) {
        for (TitleField& f : in->gt->fields) {
            if (f.name != p.name)
                continue;
            // Reached for the choice "None" and also for an id whose source is gone. The binding
            // is removed, while the field keeps its last value as plain text.
            if (sourceId.empty()) {
                f.dataSource.reset();
                continue;
            }
            // Stores the table and column that were found, not "Auto", so reopening the dialog
            // shows the actual column. If none was found, the column is stored empty, the field's
            // value stays, and the dialog reads it back as "Auto".
            f.dataSource = DataSourceBinding{sourceId, tableName, row, p.column, format.empty() ? "{0}" : format};
            if (!p.column.empty() && !p.waits)
                f.value = p.value;
        }
        // The option entry is kept only for a binding that follows the selected row of the
        // selected table; a fixed row number or another table is recorded in the field's binding
        // alone.
        if (!sourceId.empty() && row == "Selected" && selectedTable && !p.column.empty())
            for (DataSource& d : show.dataSources)
                if (d.id == sourceId)
                    d.options.editObject()[bindKey(inputKey, p.name)] = p.column;
    }
}

// Brings a combo box in line with a list and a current choice while touching as little as it can:
// items are rebuilt only when they differ, and the index is set only when it changes.
void syncCombo(QComboBox* box, const QStringList& texts, const QString& current, const QVariantList& datas)
{
    // Rebuilding the items while the list is open would pull it away from under the user.
    if (box->view() && box->view()->isVisible())
        return;
    bool same = box->count() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i)
        same = box->itemText(i) == texts[i] && (datas.isEmpty() || box->itemData(i, Qt::UserRole) == datas[i]);
    if (!same) {
        // clear and addItem can emit index and text signals, so the caller has to ignore its own
        // handlers meanwhile; refresh does so with its updating flag.
        box->clear();
        for (int i = 0; i < texts.size(); ++i)
            box->addItem(texts[i], datas.isEmpty() ? QVariant() : datas[i]);
    }
    // Entries with data are found by that data, so two sources with the same name but different
    // ids are still told apart.
    int index = datas.isEmpty() ? box->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                : box->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An unknown text leaves the box on its current item, while unknown data selects the first
    // one, which is "None" in the source box.
    if (index < 0)
        index = datas.isEmpty() ? box->currentIndex() : 0;
    if (index != box->currentIndex())
        box->setCurrentIndex(index);
}

void dataSourceDialog(QWidget* parent, Store& store, const std::string& inputKey, const std::string& fieldName)
{
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->gt || input->gt->fields.empty())
        return;
    const TitleField* field = nullptr;
    for (const TitleField& f : input->gt->fields)
        if (f.name == fieldName)
            field = &f;
    if (!field)
        return;
    // The dialog's working copy. The controls change only this object, and the store gets it when
    // OK is clicked, so Cancel has nothing to undo. The input and field pointers above are not
    // used once the dialog runs; handlers look things up again by key.
    BindingChoice w;
    w.inputKey = inputKey;
    w.fieldName = fieldName;
    w.fieldType = field->type;
    // Blank parts of a stored binding become the defaults that the controls can show; a field
    // without a binding keeps those of BindingChoice.
    if (const auto& b = field->dataSource) {
        w.id = b->id;
        w.table = b->table;
        w.column = b->column.empty() ? "Auto" : b->column;
        w.row = b->row.empty() ? "Selected" : b->row;
        w.format = b->format.empty() ? "{0}" : b->format;
    }
    Window dialog(QStringLiteral("Data Source: ") + QString::fromStdString(fieldName), 420, 0, parent, false);
    QWidget* body = dialog.body;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 90);
    auto box = [body](int width) {
        auto* c = new QComboBox(body);
        c->setFixedWidth(width);
        return c;
    };
    QComboBox* sourceBox = box(210);
    QComboBox* tableBox = box(210);
    QComboBox* columnBox = box(210);
    QComboBox* rowBox = box(110);
    auto* formatEdit = new QLineEdit(QString::fromStdString(w.format), body);
    formatEdit->setFixedWidth(210);
    auto* preview = new QLineEdit(body);
    preview->setObjectName(QStringLiteral("bindPreview"));
    preview->setEnabled(false);
    auto* all = new QCheckBox(QStringLiteral("Apply to all Fields in this Title"), body);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(6);
    sourceRow->addWidget(sourceBox);
    auto* manage = new Btn(QStringLiteral("Manage"), {}, body);
    sourceRow->addWidget(manage);
    sourceRow->addStretch(1);
    const std::pair<const char*, QWidget*> rows[] = {{"Table", tableBox}, {"Column", columnBox}, {"Row", rowBox},
                                                     {"Format", formatEdit}};
    grid->addWidget(new QLabel(QStringLiteral("Data Source"), body), 0, 0);
    grid->addLayout(sourceRow, 0, 1);
    int r = 1;
    // Fills grid rows 1 to 4. The preview and the check box have fixed rows 5 and 6, so a further
    // entry here means moving both.
    for (const auto& [text, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), body), r, 0);
        grid->addWidget(control, r++, 1, Qt::AlignLeft);
    }
    grid->addWidget(new QLabel(QStringLiteral("Preview"), body), 5, 0);
    grid->addWidget(preview, 5, 1);
    grid->addWidget(all, 6, 1);
    dialog.bodyLayout->addLayout(grid);
    auto* empty = new QLabel(QStringLiteral("No data sources. Click [Manage] to add one (Excel/CSV, Google Sheets, "
                                            "JSON, RSS, Text, XML)."),
                             body);
    empty->setWordWrap(true);
    empty->setStyleSheet(QStringLiteral("color:#8A939C;"));
    dialog.bodyLayout->addWidget(empty);
    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    auto* note = new QLabel(body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#FFB300;font-weight:600;"));
    noteRow->addWidget(note, 1);
    auto* noteAction = new QPushButton(body);
    noteRow->addWidget(noteAction, 0, Qt::AlignTop);
    dialog.bodyLayout->addLayout(noteRow);

    // True while refresh fills the boxes. Without it their signals would be taken for user
    // choices, write into w and start another refresh.
    bool updating = false;
    // Uses the same chain as write, column then cell then format, so it shows the text worked out
    // for this one field. Without a source the preview is blank.
    auto updatePreview = [&] {
        const ProductionState& show = store.state;
        preview->setText(w.source(show) ? QString::fromStdString(w.applyFormat(w.cellText(show, w.resolveColumn(show, w.fieldName))))
                                        : QString());
    };
    // Rebuilds all controls from the store and w. The source comes first because the tables depend
    // on it, and the columns and rows depend on the table.
    auto refresh = [&] {
        updating = true;
        const ProductionState& show = store.state;
        // "None" is paired with an empty id. Names and ids must stay equally long, since syncCombo
        // reads both with the same index.
        QStringList names{QStringLiteral("None")};
        QVariantList ids{QString()};
        for (const DataSource& s : show.dataSources) {
            names << QString::fromStdString(s.name);
            ids << QString::fromStdString(s.id);
        }
        syncCombo(sourceBox, names, QString::fromStdString(w.id), ids);
        const DataSource* s = w.source(show);
        const DataTable* t = w.resolveTable(show);
        QStringList tables;
        if (s)
            for (const DataTable& table : s->tables)
                tables << QString::fromStdString(table.name);
        // Gives the box one entry to show when there is no source or the source has no tables.
        if (tables.isEmpty())
            tables << QStringLiteral("Default");
        syncCombo(tableBox, tables, t ? QString::fromStdString(t->name) : QStringLiteral("Default"));
        QStringList columns{QStringLiteral("Auto")};
        if (t)
            for (const std::string& c : t->columns)
                columns << QString::fromStdString(c);
        syncCombo(columnBox, columns, QString::fromStdString(w.column));
        QStringList rowTexts{QStringLiteral("Selected")};
        for (int i = 1; t && i <= std::min(int(t->rows.size()), kMostRows); ++i)
            rowTexts << QString::number(i);
        syncCombo(rowBox, rowTexts, QString::fromStdString(w.row));
        for (QWidget* c : {static_cast<QWidget*>(tableBox), static_cast<QWidget*>(rowBox),
                           static_cast<QWidget*>(formatEdit), static_cast<QWidget*>(all)})
            c->setEnabled(s);
        // Disabled with applyToAll, where resolveColumn ignores the chosen column.
        columnBox->setEnabled(s && !w.applyToAll);
        updatePreview();
        empty->setVisible(show.dataSources.empty());
        const FedSourceNote fed = s ? fedSourceNote(*s) : FedSourceNote{};
        note->setText(QString::fromStdString(fed.text));
        note->setVisible(fed.attention);
        noteAction->setText(QString::fromStdString(fed.actionLabel));
        noteAction->setVisible(fed.attention && bool(fed.action));
        updating = false;
    };
    refresh();
    QObject::connect(sourceBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (updating || index < 0)
            return;
        w.id = sourceBox->itemData(index, Qt::UserRole).toString().toStdString();
        const DataSource* s = w.source(store.state);
        // Starts at the table that the new source has selected. The column returns to "Auto"
        // because the old name belonged to another source's table; row and format are kept.
        w.table = s && s->selectedTable >= 0 && s->selectedTable < int(s->tables.size())
                      ? s->tables[std::size_t(s->selectedTable)].name
                      : std::string();
        w.column = "Auto";
        refresh();
    });
    // The combo boxes' choices; a new table starts from "Auto" again.
    const std::tuple<QComboBox*, std::string BindingChoice::*, bool> choices[] = {
        {tableBox, &BindingChoice::table, true}, {columnBox, &BindingChoice::column, false},
        {rowBox, &BindingChoice::row, false}};
    // The member pointer and the flag are copied into each handler by named captures, as C++17
    // does not let a lambda capture a structured binding directly.
    for (const auto& [combo, member, resetsColumn] : choices)
        QObject::connect(combo, &QComboBox::currentTextChanged, &dialog,
                         [&, member = member, resetsColumn = resetsColumn](const QString& text) {
                             if (updating)
                                 return;
                             w.*member = text.toStdString();
                             if (resetsColumn)
                                 w.column = "Auto";
                             refresh();
                         });
    // textEdited fires for typing only, not for setText. The format affects no list, so renewing
    // the preview is enough.
    QObject::connect(formatEdit, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
        w.format = text.toStdString();
        updatePreview();
    });
    QObject::connect(all, &QCheckBox::toggled, &dialog, [&](bool on) {
        w.applyToAll = on;
        refresh();
    });
    QObject::connect(manage, &QPushButton::clicked, &dialog, [] { runFunctionOrNotice(QStringLiteral("dataSources")); });
    QObject::connect(noteAction, &QPushButton::clicked, &dialog, [&] {
        if (const DataSource* s = w.source(store.state)) {
            // The note is asked for again at the click, because the source may have changed since
            // the last refresh.
            const FedSourceNote fed = fedSourceNote(*s);
            if (fed.action)
                fed.action();
        }
    });
    // Sources can change while the dialog is open, for instance through Manage, so the lists
    // follow the store. With the dialog as context object, the connection ends when the dialog is
    // destroyed.
    QObject::connect(&store, &Store::changed, &dialog, refresh);
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The input may have been removed, or have lost its title, while the dialog was open; the
        // dialog then closes without writing.
        const InputState* now = store.inputByKey(inputKey);
        if (!now || !now->gt) {
            dialog.reject();
            return;
        }
        // One patch carries the whole binding, so all target fields and the sources' option
        // entries change together.
        store.patch([&](ProductionState& show) { w.write(show); }, true);
        dialog.accept();
    });
    // Blocks until the dialog closes. The handlers hold references to local variables of this
    // function, so showing the dialog without waiting would leave them pointing at variables that
    // no longer exist.
    dialog.exec();
}

}  // namespace kvn
