#include "meetings/common/windows/error_line.h"

#include <QLabel>
#include <QString>

namespace kvn::meeting {

void showError(QLabel* line, const QString& text)
{
    line->setText(text);
    // A label of a picture, or one not laid out yet, has no height for a width.
    if (const int height = line->heightForWidth(line->width()); height > 0)
        line->setMinimumHeight(height);
}

}  // namespace kvn::meeting
