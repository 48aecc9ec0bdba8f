#include "meetings/common/windows/link_text.h"

#include <QRegularExpression>

namespace kvn::meeting {

QString linkInText(const QString& text, const std::function<QString(const QString&)>& normalize)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        if (!word.contains(QLatin1Char('/')) || !word.contains(QLatin1Char('.')))
            continue;
        const QString link = normalize(word);
        if (!link.isEmpty())
            return link;
    }
    return normalize(text);
}

}  // namespace kvn::meeting
