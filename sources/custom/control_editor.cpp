/*
 * Fills a table with stored control objects and turns its rows back into such objects when OK is
 * pressed. openControlEditor reads the input's "controls" list once, adds a row per entry through
 * addControlRow, and blocks in the dialog's own event loop. Until OK the edits live in the table's
 * cells alone; saveControlRows then builds a new list from them and replaces the stored one, while
 * Cancel writes nothing. The last column changes meaning with the kind, so defaultText and
 * saveControlRows have to agree on its text form for each kind.
 */
#include "sources/custom/control_editor.h"

#include "sources/custom/custom_params.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

// Column indexes of the table. The header labels in openControlEditor are given in this same
// order, and ColumnCount has to stay last because it sizes the table.
enum Column { Name, Type, Label, Group, Min, Max, Step, Default, ColumnCount };

// A missing key, a value that is not a string, or an object that is not a JSON object all give an
// empty string, so callers need no checks of their own.
QString stringOf(const Json& object, const char* key)
{
    const auto it = object.is_object() ? object.find(key) : object.end();
    return object.is_object() && it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                        : QString();
}

// Shows six significant digits, so a stored 0.1234567 appears as 0.123457; `otherwise` fills the
// cell when the key is missing or is not a number.
QString numberText(const Json& object, const char* key, const char* otherwise)
{
    const auto it = object.is_object() ? object.find(key) : object.end();
    if (object.is_object() && it != object.end() && it->is_number())
        return QString::number(it->get<double>(), 'g', 6);
    return QString::fromLatin1(otherwise);
}

// What the Default / Options cell shows for a stored control.
QString defaultText(const Json& control)
{
    // For a choice the cell holds the options instead of a default. Options stored as one string
    // are shown as they are, and an array is joined with commas, the separator that
    // saveControlRows splits on.
    if (stringOf(control, "type") == "choice" && control.contains("options")) {
        const Json& options = control["options"];
        if (options.is_string())
            return QString::fromStdString(options.get<std::string>());
        QStringList texts;
        if (options.is_array())
            for (const Json& option : options)
                if (option.is_string())
                    texts << QString::fromStdString(option.get<std::string>());
        return texts.join(QStringLiteral(", "));
    }
    if (!control.is_object() || !control.contains("default"))
        return {};
    const Json& v = control["default"];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // An xy default is written as "0.25, 0.75", using the shortest digits that read back to the
    // same double. The decimal sign is a point whatever the user's locale, which leaves the comma
    // free to part the two numbers.
    if (v.is_array())
        return v.size() == 2 && v[0].is_number() && v[1].is_number()
                   ? QStringLiteral("%1, %2")
                         .arg(QString::number(v[0].get<double>(), 'g', QLocale::FloatingPointShortest),
                              QString::number(v[1].get<double>(), 'g', QLocale::FloatingPointShortest))
                   : QString();
    // "on" is one of the words saveControlRows accepts as true; "off" works because it is none of
    // them.
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("on") : QStringLiteral("off");
    if (v.is_number())
        return QString::number(v.get<double>(), 'g', 6);
    return {};
}

// C notation, surrounding blanks ignored; 0 for anything else.
double numberFrom(const QString& text)
{
    // An empty cell fails the conversion as well and so counts as 0.
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

}  // namespace

const QStringList& controlKinds()
{
    static const QStringList kinds{"knob", "slider", "number", "toggle", "button", "text", "choice", "color", "xy"};
    return kinds;
}

QString cellText(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void addControlRow(QTableWidget* table, const Json& control)
{
    // The count before the insertion is the index of the appended row.
    const int row = table->rowCount();
    table->insertRow(row);
    // The table takes ownership of the items it is given.
    auto set = [&](int column, const QString& text) { table->setItem(row, column, new QTableWidgetItem(text)); };
    set(Name, stringOf(control, "name"));
    auto* type = new QComboBox(table);
    type->addItems(controlKinds());
    const QString kind = stringOf(control, "type");
    // This combo box is not editable, so a stored kind missing from controlKinds() selects nothing
    // new and leaves the first entry, "knob", in place.
    type->setCurrentText(kind.isEmpty() ? QStringLiteral("knob") : kind);
    // The kind sits in a cell widget and has no table item. cellText would therefore return an
    // empty text for this column, and saving has to ask the combo box.
    table->setCellWidget(row, Type, type);
    set(Label, stringOf(control, "label"));
    set(Group, stringOf(control, "group"));
    set(Min, numberText(control, "min", "0"));
    set(Max, numberText(control, "max", "1"));
    set(Step, numberText(control, "step", "0"));
    set(Default, defaultText(control));
}

void addNewControlRow(QTableWidget* table)
{
    // The number is the row count plus one, so the third row starts as "control3". With no range
    // given, addControlRow fills in its fallbacks: 0 to 1 with a step of 0.
    addControlRow(table, Json{{"name", "control" + std::to_string(table->rowCount() + 1)}, {"type", "knob"}});
    const int row = table->rowCount() - 1;
    table->setCurrentCell(row, Name);
    // Opens the cell for typing at once, so the proposed name can be replaced directly.
    table->editItem(table->item(row, Name));
}

void saveControlRows(QTableWidget* table, const std::string& key, QDialog* dialog)
{
    Json controls = Json::array();
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row without a name is left out of the saved list, so clearing the Name cell has the
        // same result as removing the row.
        const QString name = cellText(table, row, Name);
        if (name.isEmpty())
            continue;
        const auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, Type));
        const std::string type = combo ? combo->currentText().toStdString() : std::string("knob");
        const QString dv = cellText(table, row, Default);
        const QString label = cellText(table, row, Label);
        // An empty label falls back to the name, so a saved control has a caption to show. A
        // button gets nothing beyond these four fields.
        Json c{{"name", name.toStdString()},
               {"type", type},
               {"label", (label.isEmpty() ? name : label).toStdString()},
               {"group", cellText(table, row, Group).toStdString()}};
        // Just the numeric kinds store a range and a step; for the others, whatever stands in the
        // Min, Max and Step cells is dropped here.
        if (type == "knob" || type == "slider" || type == "number") {
            c["min"] = numberFrom(cellText(table, row, Min));
            c["max"] = numberFrom(cellText(table, row, Max));
            c["step"] = numberFrom(cellText(table, row, Step));
            c["default"] = numberFrom(dv);
        } else if (type == "toggle") {
            // "on" and "true" match in any case, and "1" matches exactly; any other text, an empty
            // cell included, means off.
            c["default"] = dv.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0 ||
                           dv.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || dv == QLatin1String("1");
        } else if (type == "choice") {
            Json options = Json::array();
            // Empty pieces are skipped and blanks around a piece removed, so "low, mid,,high"
            // gives three options.
            for (const QString& piece : dv.split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.push_back(piece.trimmed().toStdString());
            c["options"] = std::move(options);
        } else if (type == "xy") {
            // Two pieces make the point: "0.2, 0.8" becomes [0.2, 0.8]. Any other count gives the
            // centre of the pad.
            const QStringList pieces = dv.split(QLatin1Char(','), Qt::SkipEmptyParts);
            c["default"] = pieces.size() == 2 ? Json::array({numberFrom(pieces[0]), numberFrom(pieces[1])})
                                              : Json::array({0.5, 0.5});
        } else if (type == "text") {
            c["default"] = dv.toStdString();
        } else if (type == "color") {
            c["default"] = dv.isEmpty() ? std::string("#FFFFFF") : dv.toStdString();
        }
        controls.push_back(std::move(c));
    }
    // The new list replaces the stored one as a whole, so a table with no named rows stores an
    // empty array.
    patch(key, Json{{"controls", std::move(controls)}}, true);
    // The dialog may be null, in which case the rows are just saved.
    if (dialog)
        dialog->accept();
}

void openControlEditor(const std::string& key, QWidget* parent)
{
    auto* window = new Window(QStringLiteral("Custom Controls"), 760, 420, parent, false);
    auto* help = new QLabel(QStringLiteral("Controls you add here appear in the control panel next to the ones the "
                                           "script declares; the script reads them as f.ctl[\"name\"]. A control "
                                           "with the name of a declared one replaces it (another range, another "
                                           "type)."),
                            window);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    window->bodyLayout->addWidget(help);
    auto* table = new QTableWidget(0, ColumnCount, window);
    table->setObjectName(QStringLiteral("controls"));
    table->setHorizontalHeaderLabels({"Name", "Type", "Label", "Group", "Min", "Max", "Step", "Default / Options"});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setStyleSheet(QStringLiteral(
        "QTableWidget{background:#FFFFFF;color:#000;gridline-color:#D0D0D0;} QHeaderView::section{background:#E8E8E8;"
        "color:#000;border:1px solid #C8C8C8;padding:3px;} QTableWidget QLineEdit{background:#fff;color:#000;} "
        "QComboBox{background:#fff;color:#000;}"));
    window->bodyLayout->addWidget(table, 1);
    // The table is a copy taken now; a change made to the stored list elsewhere while the dialog
    // is open does not show up in it.
    const Json params = customParams(key);
    if (const auto it = params.find("controls"); it != params.end() && it->is_array())
        for (const Json& control : *it)
            addControlRow(table, control);
    QPushButton* add = window->addButton(QStringLiteral("Add Control"), false, true);
    QPushButton* remove = window->addButton(QStringLiteral("Remove"), false, true);
    QPushButton* ok = window->addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = window->addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(add, &QPushButton::clicked, table, [table] { addNewControlRow(table); });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        // The current row is -1 when no cell is current, as in an empty table.
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    QObject::connect(ok, &QPushButton::clicked, window, [table, key, window] { saveControlRows(table, key, window); });
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    // Blocks until OK or Cancel closes the dialog. The window is not freed by that, so it is
    // handed to deleteLater afterwards.
    window->exec();
    window->deleteLater();
}

}  // namespace kvn::custom
