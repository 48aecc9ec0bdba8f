/*
 * Builds the dialog and keeps one piece of state, the chosen name, apart from what the lists show.
 * A new group or search text runs refill(), which rebuilds the name list with its signals blocked;
 * a move of the cursor in that list runs choose(), the one place that changes the chosen name
 * after opening. OK and a double click set the accepted flag before closing, and selectFunction()
 * reads it once exec() returns.
 */
#include "ui/controls/select_function.h"

#include "app/function_catalog.h"
#include "model/option_tables.h"
#include "ui/controls/function_reference.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace kvn {
namespace {

constexpr const char* kGroupStyle =
    "QListWidget{background:#0A0F14;color:#D8DADD;border:none;} QListWidget::item{padding:5px 10px;} "
    "QListWidget::item:selected{background:#006400;color:#fff;}";

}  // namespace

SelectFunctionDialog::SelectFunctionDialog(QWidget* parent, const std::string& current)
    : Window(QStringLiteral("Select Function"), 640, 620, parent, false), chosen_(current)
{
    setSizeGripEnabled(true);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    groups = new QListWidget;
    groups->setFixedWidth(130);
    groups->setStyleSheet(QString::fromLatin1(kGroupStyle));
    for (const std::string& group : functionGroups())
        groups->addItem(QString::fromStdString(group));
    row->addWidget(groups);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 10, 12, 10);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(new QLabel(QStringLiteral("Search")));
    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Function name"));
    searchRow->addWidget(search, 1);
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    searchRow->addWidget(clear);
    column->addLayout(searchRow);
    names = new QListWidget;
    column->addWidget(names, 1);
    description = new QPlainTextEdit;
    description->setReadOnly(true);
    description->setFixedHeight(58);
    description->setStyleSheet(QStringLiteral("background:#E9E9E9;color:#333;"));
    column->addWidget(description);
    count = new QLabel;
    count->setStyleSheet(QStringLiteral("color:#888;font-size:10px;"));
    column->addWidget(count);
    row->addLayout(column, 1);
    bodyLayout->addLayout(row, 1);

    connect(addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, this, [this] { confirm(); });
    connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &QDialog::reject);
    connect(groups, &QListWidget::currentRowChanged, this, [this] { refill(); });
    connect(search, &QLineEdit::textChanged, this, [this] { refill(); });
    // Clearing the field emits textChanged, so the list refills through the connection above.
    connect(clear, &QPushButton::clicked, search, &QLineEdit::clear);
    connect(names, &QListWidget::currentTextChanged, this, [this](const QString& text) { choose(text); });
    // The double click's first press has already made the row current and run choose(), so only
    // the acceptance is left to do here.
    connect(names, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled))
            return;
        accepted_ = true;
        accept();
    });

    // Must follow the connections: the row change is what fills the name list for the first time.
    groups->setCurrentRow(0);
    // The first refill is silent, so the reference text has to be set here; this also covers a
    // name that no group lists.
    description->setPlainText(functionReferenceText(chosen_));
    search->setFocus();
}

void SelectFunctionDialog::refill()
{
    const QListWidgetItem* groupItem = groups->currentItem();
    const std::string group = groupItem ? groupItem->text().toStdString() : std::string("All");
    const QString filter = search->text().trimmed().toLower();
    const QString chosen = QString::fromStdString(chosen_);
    // The chosen name therefore outlives a filter that hides it, and OK still returns it.
    const QSignalBlocker blocker(names);  // a refill chooses nothing
    names->clear();
    int kept = 0;
    QListWidgetItem* current = nullptr;
    for (const std::string& name : functionsInCategory(group)) {
        const QString text = QString::fromStdString(name);
        if (!filter.isEmpty() && !text.toLower().contains(filter))
            continue;
        // Passing the list as parent appends the item and gives the list ownership; the next
        // clear() deletes it.
        auto* item = new QListWidgetItem(text, names);
        ++kept;
        // Only the first row with the chosen name is taken, should a group list it twice.
        if (!current && text == chosen)
            current = item;
    }
    if (current) {
        names->setCurrentItem(current);
        names->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    }
    if (kept == 0) {
        auto* placeholder = new QListWidgetItem(QStringLiteral("No matching functions"), names);
        // Without flags the row is not enabled, which is what choose() and the double click test
        // to ignore it. It is not counted either, so the label reads "0 functions".
        placeholder->setFlags(Qt::NoItemFlags);
    }
    const QString where = group == "All" ? QString() : QStringLiteral(" in ") + QString::fromStdString(group);
    count->setText(QStringLiteral("%1 functions%2").arg(kept).arg(where));
}

void SelectFunctionDialog::choose(const QString& text)
{
    // There is no current item when the list loses its current row; the last choice and its
    // description then stay.
    const QListWidgetItem* item = names->currentItem();
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    chosen_ = text.toStdString();
    description->setPlainText(functionReferenceText(chosen_));
}

void SelectFunctionDialog::confirm()
{
    // Empty only when the dialog opened without a name and no row was picked since.
    if (chosen_.empty())
        return;
    accepted_ = true;
    accept();
}

std::string selectFunction(QWidget* parent, const std::string& current)
{
    SelectFunctionDialog dialog(parent, current);
    dialog.exec();
    // confirm() accepts no empty name, so after OK an empty result cannot be mistaken for a
    // choice.
    return dialog.wasAccepted() ? dialog.chosen() : std::string();
}

}  // namespace kvn
