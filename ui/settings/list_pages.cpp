#include "ui/settings/list_pages.h"

#include "ui/kit/settings_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kvn {

QTableWidget* addListTable(QVBoxLayout* page, const QStringList& headers, QPushButton*& up, QPushButton*& down)
{
    auto* row = new QHBoxLayout;
    QTableWidget* table = makeTable(headers);
    row->addWidget(table, 1);
    row->addLayout(moveButtons(up, down));
    page->addLayout(row, 1);
    return table;
}

QPushButton* addPushButton(QHBoxLayout* row, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text));
    row->addWidget(button);
    return button;
}

}  // namespace kvn
