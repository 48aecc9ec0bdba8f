/*
 * Builds form widgets from stored settings and reads their values back. The choice boxes all go
 * through choiceCombo, which keeps the stored text in an item's data and shows a display text, and
 * comboValue returns the data first, so display names stay out of the settings. A box comes back
 * with its item already selected, so a caller that connects afterwards gets no signal for that
 * first selection.
 */
#include "outputs/windows/form_helpers.h"

#include "model/option_tables.h"
#include "model/output_rules.h"
#include "model/output_settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace kvn {

namespace {

QString shownText(const QString& stored, ShownNames shown)
{
    return shown == ShownNames::Own ? QString::fromStdString(ownFormatName(stored.toStdString())) : stored;
}

QComboBox* choiceCombo(const QStringList& choices, const QString& current, int width, ShownNames shown)
{
    auto* box = new QComboBox;
    for (const QString& choice : choices)
        box->addItem(shownText(choice, shown), choice);
    // Searches the data, not the display text, since the two can differ with ShownNames::Own;
    // upper and lower case count as different.
    int index = box->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored value the list no longer offers is shown, not replaced.
    if (index < 0 && !current.isEmpty()) {
        box->addItem(shownText(current, shown), current);
        index = box->count() - 1;
    }
    box->setCurrentIndex(std::max(index, 0));
    if (width != 0)
        box->setFixedWidth(width);
    box->setMaxVisibleItems(20);
    return box;
}

}  // namespace

QComboBox* makeChoiceCombo(std::span<const std::string_view> choices, const std::string& current, int width,
                           ShownNames shown)
{
    QStringList texts;
    for (std::string_view choice : choices)
        texts << QString::fromUtf8(choice.data(), qsizetype(choice.size()));
    return choiceCombo(texts, QString::fromStdString(current), width, shown);
}

QComboBox* makeChoiceCombo(const std::vector<std::string>& choices, const std::string& current, int width,
                           ShownNames shown)
{
    QStringList texts;
    for (const std::string& choice : choices)
        texts << QString::fromStdString(choice);
    return choiceCombo(texts, QString::fromStdString(current), width, shown);
}

QComboBox* makeNumberCombo(std::span<const int> numbers, int current, int width)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    // A width of 0 or below leaves the box free, as choiceCombo would fix any width other than 0.
    return choiceCombo(texts, QString::number(current), std::max(width, 0), ShownNames::Stored);
}

void addFormRow(QGridLayout* grid, const QString& label, const std::vector<QWidget*>& widgets, int labelWidth)
{
    const int row = grid->rowCount();
    auto* caption = new QLabel(label);
    caption->setFixedWidth(labelWidth);
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (QWidget* widget : widgets)
        line->addWidget(widget);
    line->addStretch(1);
    // An empty grid still reports one row.
    const int at = row == 1 && !grid->itemAtPosition(0, 0) && !grid->itemAtPosition(0, 1) ? 0 : row;
    // A new grid has rowCount 1 with both cells free, so the first form row goes to 0; the next
    // call reads 1 again, finds the cells taken and uses row 1.
    grid->addWidget(caption, at, 0);
    grid->addWidget(holder, at, 1);
}

QSpinBox* makeSpinBox(int value, int minimum, int maximum, int minWidth)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setValue(value);
    // The size hint depends on the longest number of the range, so it is read after setRange.
    box->setFixedWidth(std::max(minWidth, box->sizeHint().width()));
    return box;
}

std::string comboValue(const QComboBox* box)
{
    const QVariant data = box->currentData(Qt::UserRole);
    return (data.isValid() ? data.toString() : box->currentText()).toStdString();
}

std::string recorderFileName(RecorderSettings recorder)
{
    std::string name = recorder.filename.empty() ? std::string("capture") : recorder.filename;
    // "show.old.avi" is cut to "show.old"; ".avi" has its dot at 0 and stays whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + "." + recordingExtension(recorder);
}

}  // namespace kvn
