// The "Edit Data Source" dialog: a form per type over a copy of the source,
// and OK with one trial load before anything reaches the show.
#include "titles/datasources/data_sources_window.h"

#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/data_sources_view.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {


struct Delimiter {
    const char* label;
    const char* value;
};
// The first entry is also the fallback: the form selects it when the stored delimiter is none of
// these.
constexpr Delimiter kDelimiters[] = {{"Comma (,)", ","}, {"Semicolon (;)", ";"}, {"Tab", "\t"}, {"Pipe (|)", "|"}};

struct BrowseFilter {
    const char* type;
    const char* filter;
};
constexpr BrowseFilter kBrowseFilters[] = {{"Excel/CSV", "Excel / CSV (*.xlsx *.csv *.tsv *.txt)"},
                                           {"JSON", "JSON (*.json *.txt)"},
                                           {"RSS", "RSS (*.xml *.rss *.atom)"},
                                           {"Text", "Text (*.txt *.csv)"},
                                           {"XML", "XML (*.xml)"}};

// Puts the type's own filter before "All Files", with ";;" as Qt's separator between filters. A
// type without an entry gets "All Files" alone.
QString browseFilter(const std::string& type)
{
    const QString all = QStringLiteral("All Files (*)");
    for (const BrowseFilter& f : kBrowseFilters)
        if (type == f.type)
            return QString::fromLatin1(f.filter) + QStringLiteral(";;") + all;
    return all;
}

// A missing option, or one of another JSON type, reads as the default.
std::string textOption(const DataSource& s, const char* key, const char* fallback)
{
    const Json& o = s.options.object();
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool flagOption(const DataSource& s, const char* key, bool fallback)
{
    const Json& o = s.options.object();
    const auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Types that load without an address. The form leaves out their address and "Convert rows to
// columns" rows, and a load error counts for them even though the address is empty.
bool fedType(const std::string& type) { return type == "ZoomChat" || type == "ScoreboardOCR"; }

// The label has no parent yet; the layout it is added to gives it one.
QLabel* note(const QString& text, const char* style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

// The form's widgets; those of rows a type does not show stay null.
struct EditorForm {
    QLineEdit* name = nullptr;
    // Null for the fed types; workingCopy then keeps the address the source had.
    QLineEdit* address = nullptr;
    // Made together with `header`: workingCopy tests this pointer alone before it reads both.
    QComboBox* delimiter = nullptr;
    QCheckBox* header = nullptr;
    QLineEdit* jsonPath = nullptr;
    QLineEdit* xpath = nullptr;
    QCheckBox* rowsToColumns = nullptr;
    // Made for each type, even where it is hidden, so workingCopy reads it without a null check.
    QSpinBox* reload = nullptr;
    QLabel* status = nullptr;
    QPushButton* ok = nullptr;
};

// Sets `form.address` and returns a layout without a parent, which the caller must put into the
// form's grid.
QHBoxLayout* addressRow(EditorForm& form, const DataSource& s, QWidget* dialog)
{
    auto* row = new QHBoxLayout;
    form.address = new QLineEdit(QString::fromStdString(s.url));
    form.address->setPlaceholderText(s.type == "Google Sheets"
                                         ? QStringLiteral("https://") + spreadsheetHost() +
                                               QStringLiteral("/spreadsheets/d/\u2026")
                                         : QStringLiteral("File path or http(s):// URL"));
    row->addWidget(form.address, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    browse->setVisible(s.type != "Google Sheets");
    // Captures the line edit's pointer and a copy of the type, not the form or the source, so the
    // slot does not depend on how long those references live.
    QObject::connect(browse, &QPushButton::clicked, dialog, [address = form.address, dialog, type = s.type] {
        const QString path =
            QFileDialog::getOpenFileName(dialog, QStringLiteral("Browse"), QString(), browseFilter(type));
        // An empty path means the file dialog was cancelled; the typed address stays.
        if (!path.isEmpty())
            address->setText(path);
    });
    row->addWidget(browse);
    return row;
}

// Builds the rows from top to bottom and fills `form` with the widgets workingCopy reads later. A
// widget made here for one type only must stay null for the others, since that null is what keeps
// workingCopy from writing its option.
void buildForm(EditorForm& form, const DataSource& s, Window& dialog)
{
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 130);
    grid->setVerticalSpacing(6);
    // The next free grid row. Code that adds to the grid without addRow must advance it too, on
    // its last widget, or the next row would land on top.
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* widget) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(widget, row++, 1);
    };
    auto* type = new QLabel(QString::fromStdString(s.type));
    type->setStyleSheet(QStringLiteral("font-weight:700;"));
    addRow(QStringLiteral("Type"), type);
    form.name = new QLineEdit(QString::fromStdString(s.name));
    addRow(QStringLiteral("Name"), form.name);
    if (!fedType(s.type)) {
        grid->addWidget(new QLabel(s.type == "Google Sheets" ? QStringLiteral("URL") : QStringLiteral("URL/Filename")),
                        row, 0);
        grid->addLayout(addressRow(form, s, &dialog), row++, 1);
    }
    if (s.type == "Excel/CSV") {
        form.delimiter = new QComboBox;
        for (const Delimiter& d : kDelimiters)
            form.delimiter->addItem(QString::fromLatin1(d.label), QString::fromLatin1(d.value));
        // findData gives -1 for a delimiter not in the list, which the max turns into 0, the
        // comma.
        form.delimiter->setCurrentIndex(
            std::max(0, form.delimiter->findData(QString::fromStdString(textOption(s, "delimiter", ",")))));
        addRow(QStringLiteral("Delimiter"), form.delimiter);
        form.header = new QCheckBox(QStringLiteral("First row contains column names"));
        form.header->setChecked(flagOption(s, "header", true));
        grid->addWidget(form.header, row++, 1);
    }
    if (s.type == "JSON") {
        form.jsonPath = new QLineEdit(QString::fromStdString(textOption(s, "path", "")));
        form.jsonPath->setPlaceholderText(QStringLiteral("e.g. data.items (blank = root)"));
        addRow(QStringLiteral("JSON Path"), form.jsonPath);
    }
    if (s.type == "XML") {
        // The default path selects the elements directly below the root element.
        form.xpath = new QLineEdit(QString::fromStdString(textOption(s, "xpath", "/*/*")));
        addRow(QStringLiteral("XPath"), form.xpath);
    }
    if (!fedType(s.type)) {
        form.rowsToColumns = new QCheckBox(QStringLiteral("Convert rows to columns"));
        form.rowsToColumns->setChecked(flagOption(s, "rowsToColumns", false));
        grid->addWidget(form.rowsToColumns, row++, 1);
    }
    form.reload = new QSpinBox(&dialog);
    // The upper end is 86400000 ms, which is 24 hours.
    form.reload->setRange(0, 86400000);
    form.reload->setSingleStep(1000);
    // Qt shows this text in place of the number at the minimum, here 0.
    form.reload->setSpecialValueText(QStringLiteral("Off"));
    form.reload->setToolTip(
        QStringLiteral("Reload interval: 0 = no automatic reload; the shortest interval is 1000 ms"));
    if (s.type == "ScoreboardOCR") {
        // The hidden box is still read on OK, so a source of this type is saved with an interval
        // of 0.
        form.reload->setValue(0);
        form.reload->hide();  // its readers feed it; nothing to reload
    } else {
        // Truncated and clamped before the cast, so the value fits an int and the box's range:
        // 1500.7 shows as 1500 and -5 as 0, which reads "Off".
        form.reload->setValue(int(std::clamp(std::trunc(s.updateMs), 0.0, 86400000.0)));
        auto* reloadRow = new QHBoxLayout;
        reloadRow->addWidget(form.reload);
        reloadRow->addWidget(new QLabel(QStringLiteral("Milliseconds (0 = never)")));
        reloadRow->addStretch(1);
        grid->addWidget(new QLabel(QStringLiteral("Update data every")), row, 0);
        grid->addLayout(reloadRow, row++, 1);
    }
    dialog.bodyLayout->addLayout(grid);

    if (s.type == "ScoreboardOCR") {
        const QString feeds = QStringLiteral("Values come from Tools \u25B8 Scoreboard OCR while its reader is started "
                                             "(Start): one column per region, updated as they are read.");
        dialog.bodyLayout->addWidget(note(feeds, kGreyText));
        // The note is taken once, as the form is built; it does not follow the reader while the
        // dialog is open.
        if (const FedSourceNote fed = fedSourceNote(s); fed.attention)
            dialog.bodyLayout->addWidget(note(QString::fromStdString(fed.text), kAttentionText));
    }
    if (s.type == "ZoomChat")
        dialog.bodyLayout->addWidget(
            note(QStringLiteral("ZoomChat collects chat messages from Zoom inputs (Name | Message)."), kGreyText));
    // Empty until OK starts the trial load.
    form.status = note(QString(), kGreyText);
    form.status->setObjectName(QStringLiteral("editorStatus"));
    dialog.bodyLayout->addWidget(form.status);
}

// The source as the form says: name and address trimmed, the type's options.
DataSource workingCopy(const EditorForm& form, DataSource s)
{
    // `s` is a copy, so the caller's source is untouched. What the form does not show, such as the
    // id, the tables and the bindings among the options, passes through unchanged.
    s.name = form.name->text().trimmed().toStdString();
    if (form.address)
        s.url = form.address->text().trimmed().toStdString();
    s.updateMs = form.reload->value();
    Json& o = s.options.editObject();
    if (form.delimiter) {
        o["delimiter"] = form.delimiter->currentData().toString().toStdString();
        o["header"] = form.header->isChecked();
    }
    // Unlike the name and the address, the two paths are stored as typed, without trimming.
    if (form.jsonPath)
        o["path"] = form.jsonPath->text().toStdString();
    if (form.xpath)
        o["xpath"] = form.xpath->text().toStdString();
    // Written for each type: without the check box the stored flag is kept, or false if there is
    // none.
    o["rowsToColumns"] = form.rowsToColumns ? form.rowsToColumns->isChecked() : flagOption(s, "rowsToColumns", false);
    return s;
}

// Whether the show holds the id now decides between append and merge, so a source removed while
// the dialog was open is added again. The bindings are applied at the end in both cases, so titles
// take up the new tables at once.
void saveSource(DataSources& manager, const DataSource& working, const QString& error, std::vector<DataTable> tables)
{
    if (!manager.find(working.id)) {
        DataSource added = working;
        // After a failed load a new source starts without tables; an existing one keeps its own,
        // in mergeEditedSource.
        added.tables = error.isEmpty() ? std::move(tables) : std::vector<DataTable>{};
        manager.store().patch([&](ProductionState& state) { state.dataSources.push_back(std::move(added)); }, true);
    } else {
        manager.edit(
            working.id,
            [&](DataSource& target) { mergeEditedSource(target, working, error, std::move(tables)); }, true);
    }
    manager.apply(working.id);
}

}  // namespace

// Takes the name, address, interval and other options from the dialog's copy but leaves the id and
// the selected row as the show has them. These settings are saved even when the load failed; only
// the tables then stay.
void mergeEditedSource(DataSource& target, const DataSource& edited, const QString& error,
                       std::vector<DataTable> tables)
{
    // The bindings are the show's alone: the copy's may be stale.
    Json options = edited.options.object();
    // erase returns the next element, so the iterator is advanced only past options that are kept.
    // Advancing after an erase as well would skip one.
    for (auto it = options.begin(); it != options.end();)
        it = it.key().starts_with(kBindPrefix) ? options.erase(it) : std::next(it);
    // A binding made while the dialog was open thus survives the save, and one removed meanwhile
    // does not come back.
    for (const auto& [key, value] : target.options.object().items())
        if (key.starts_with(kBindPrefix))
            options[key] = value;
    target.name = edited.name;
    target.url = edited.url;
    target.updateMs = edited.updateMs;
    // Comes after the loop above, which still reads the target's old options.
    target.options = std::move(options);
    if (!error.isEmpty())
        return;  // a failed load keeps what the source showed
    target.tables = std::move(tables);
    // Keeps the index within the new tables: selected 3 with 2 tables becomes 1. With no tables
    // the upper end is held at 0, as clamp needs it not to be below the lower one.
    target.selectedTable = std::clamp(target.selectedTable, 0, std::max(0, int(target.tables.size()) - 1));
}

// Runs the dialog to its end and returns the id of the saved source, or an empty string when
// nothing was saved.
std::string editDataSource(QWidget* parent, DataSources& manager, DataSource source, bool isNew)
{
    (void)isNew;  // a new source is one the show does not hold yet: saving appends it
    Window dialog(QStringLiteral("Edit Data Source"), 540, 0, parent, false);
    EditorForm form;
    buildForm(form, source, dialog);
    form.ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.resize(540, dialog.sizeHint().height());

    // A web answer may come after the dialog closed: it is dropped then.
    auto open = std::make_shared<bool>(true);
    std::string savedId;
    // Most locals are captured by reference, which holds because the click can come only while
    // exec below runs. The flag is captured by value, as the load's answer may outlast this
    // function.
    QObject::connect(form.ok, &QPushButton::clicked, &dialog, [&, open] {
        if (form.name->text().trimmed().isEmpty()) {
            showWarning(QStringLiteral("Please enter a name for the Data Source."), QStringLiteral("Kavren"));
            return;
        }
        // One snapshot serves both the load and the save, so typing during the load does not
        // change what is saved.
        const DataSource working = workingCopy(form, source);
        // Keeps a second click from starting another load while this one runs.
        form.ok->setEnabled(false);
        form.status->setText(QStringLiteral("Loading data\u2026"));
        // The answer may come inside this call, as for an empty address, or later from the event
        // loop. `open` and `working` are copies; the dialog, the form and `savedId` are
        // references, so the flag must be tested before any of them is touched.
        manager.load(working, [&, open, working](std::vector<DataTable> tables, QString error) {
            if (!*open)
                return;
            // Without an address, a type that needs one is saved without a question: the load's
            // "No file or URL specified" is then expected, and the source can be filled in later.
            const bool needsData = !working.url.empty() || fedType(working.type);
            if (!error.isEmpty() && needsData &&
                !confirmQuestion(QStringLiteral("Unable to load data: %1\n\nSave the Data Source anyway?").arg(error),
                                 QStringLiteral("Kavren"))) {
                // The user chose not to save: the form becomes usable again for a correction,
                // unless the dialog closed meanwhile.
                if (*open) {
                    form.ok->setEnabled(true);
                    form.status->clear();
                }
                return;
            }
            if (!*open)
                return;  // closed while the question was asked
            saveSource(manager, working, error, std::move(tables));
            // Set only after the save, so each other way out of the dialog returns an empty id.
            savedId = working.id;
            dialog.accept();
        });
    });
    // Blocks until accept or reject, with load answers arriving in its event loop. The flag must
    // fall right after it, before the locals that the callbacks refer to are gone.
    dialog.exec();
    *open = false;
    return savedId;
}

}  // namespace kvn
