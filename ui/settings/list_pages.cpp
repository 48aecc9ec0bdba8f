/*
 * Builds the widgets the list pages have in common and turns an input reference into readable
 * text.
 */
#include "ui/settings/list_pages.h"

#include "model/store.h"
#include "ui/kit/settings_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kvn {

// The up and down pointers are results: moveButtons sets them, and the caller connects them.
QTableWidget* addListTable(QVBoxLayout* page, const QStringList& headers, QPushButton*& up, QPushButton*& down)
{
    auto* row = new QHBoxLayout;
    QTableWidget* table = makeTable(headers);
    row->addWidget(table, 1);
    row->addLayout(moveButtons(up, down));
    page->addLayout(row, 1);
    return table;
}

QString inputDisplayText(const Store& store, const std::string& reference)
{
    if (reference.empty())
        return {};
    if (const InputState* input = store.findInput(reference))
        return QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title));
    // A reference that finds no input is shown as it is, so the row does not look empty.
    return QString::fromStdString(reference);
}

QPushButton* addPushButton(QHBoxLayout* row, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text));
    row->addWidget(button);
    return button;
}

}  // namespace kvn
