/*
 * Gives a page its vertical box, which the page owns through Qt's parenting.
 */
#include "ui/audiomixer/page_layout.h"

#include <QVBoxLayout>

namespace kvn {

QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    return layout;
}

}  // namespace kvn
